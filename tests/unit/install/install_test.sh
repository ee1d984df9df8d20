#!/usr/bin/env bash
# Installs the build into a temporary prefix: the game, its desktop entry,
# AppStream data, manual page and icons land where a desktop looks for them,
# the entry passes desktop-file-validate without a remark, the AppStream
# data appstreamcli without an error or a warning (its pedantic remarks
# allowed), the manual page man --warnings without one, and the installed
# game, run from there without a display, ends with its message and exit
# status 1. Its pictures and sounds are built in: it names no file of the
# source's medien/; with WAYLAND_DISPLAY naming no compositor, its message
# says which socket it tried and why that failed.
#
#   install_test.sh BUILD SOURCE
set -euo pipefail
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed under the prefix:"
(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort) | tee "$tmp/found"
id=io.github.vudivudover.VudivUdover
expected=(bin/vudivudover share/applications/$id.desktop share/metainfo/$id.metainfo.xml
          share/man/man6/vudivudover.6.gz)
for size in 16 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/vudivudover.png")
done
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$tmp/expected"
diff "$tmp/expected" "$tmp/found" >&2 || fail "the installed files differ from the expected (< expected, > found)"

entry=$prefix/share/applications/$id.desktop
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
[[ -z "$validation" ]] || fail "desktop-file-validate: $validation"
# StartupWMClass is the X window's class: SDL names it after the executable.
for line in Type=Application Name=VudivUdover 'GenericName=Jigsaw Puzzle' Exec=vudivudover \
            Icon=vudivudover Terminal=false 'Categories=Game;LogicGame;' \
            'Keywords=jigsaw;puzzle;pieces;picture;' StartupNotify=true StartupWMClass=vudivudover; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
grep -qx 'Comment=..*' "$entry" || fail "the desktop entry has no comment"

# The AppStream data with the desktop entry it names as its launchable.
appstream=$(appstreamcli validate-tree --pedantic --no-net "$prefix" 2>&1) ||
  fail "appstreamcli validate-tree failed"
echo "$appstream"
! grep -qE '^ *[EW]: ' <<<"$appstream" || fail "appstreamcli has errors or warnings"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
for line in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
            '<project_license>MIT</project_license>' '<binary>vudivudover</binary>'; do
  grep -qF "$line" "$metainfo" || fail "the AppStream data lacks $line"
done

page=$prefix/share/man/man6/vudivudover.6.gz
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
           man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || fail "man failed"
[[ -z "$warnings" ]] || fail "man --warnings: $warnings"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS CONTROLS FILES ENVIRONMENT 'EXIT STATUS'; do
  zgrep -qx "\.SH \"\?$section\"\?" "$page" || fail "the manual page has no section $section"
done

# Each icon is a PNG of its folder's size (width and height in the header).
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/vudivudover.png
  [[ -f "$icon" ]] || continue
  header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
  printf -v want '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size"
  [[ "$header" == "$want" ]] || fail "$icon is not a $size x $size PNG"
done

game=$prefix/bin/vudivudover
if [[ -x "$game" ]]; then
  # Past the debug information, which names every source file.
  strip -o "$tmp/stripped" "$game"
  ! grep -qaF "$source/medien/" "$tmp/stripped" || fail "the installed game names files of $source/medien/"
  mkdir "$tmp/home"
  status=0
  (cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home" \
     XDG_CACHE_HOME="$tmp/home" XDG_DATA_HOME="$tmp/home" "$game" >"$tmp/out" 2>&1) || status=$?
  echo "the installed game without a display, exit status $status:"
  cat "$tmp/out"
  ((status == 1)) || fail "exit status $status, not 1"
  grep -q '^vudivudover: no display to show the game on: DISPLAY is not set' "$tmp/out" ||
    fail "no message that the display is missing"
  # A Wayland session whose compositor is out of reach: the message names
  # the socket that was looked for, and why it failed.
  mkdir "$tmp/run"
  status=0
  (cd "$tmp" && env -u DISPLAY WAYLAND_DISPLAY=wayland-vud HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" \
     XDG_CONFIG_HOME="$tmp/home" XDG_CACHE_HOME="$tmp/home" "$game" >"$tmp/out" 2>&1) || status=$?
  echo "the installed game with WAYLAND_DISPLAY for no compositor, exit status $status:"
  cat "$tmp/out"
  ((status == 1)) || fail "exit status $status, not 1"
  grep -qF "the Wayland display wayland-vud can't be reached ($tmp/run/wayland-vud: No such file or directory)" \
    "$tmp/out" || fail "no message that names the Wayland display and why it can't be reached"
fi
((failed == 0)) && echo "desktop-file-validate and man --warnings: no remark"
exit "$failed"
