#!/usr/bin/env bash
# Makes the Debian package of the build as a packager would (cpack -G DEB),
# checks that lintian finds neither an error nor a warning in it, that it
# holds the files a Debian game installs where Debian's policy puts them,
# with the dependencies that the game needs at run time, and that the game
# unpacked from it into a temporary root starts there, with nothing of the
# build tree's, up to its display check.
#
#   package_test.sh BUILD
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; echo "FAILED: cpack" >&2; exit 1; }
debs=("$tmp"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAILED: cpack made ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# As root lintian says that it would rather not run so: not a finding.
lintian --display-info --pedantic "$deb" >"$tmp/lintian" 2>&1 || true
grep -v 'running with root privileges' "$tmp/lintian" || true
! grep -qE '^[EW]: ' "$tmp/lintian" || fail "lintian reports errors or warnings"

dpkg-deb -f "$deb" Package Version Section Architecture Depends | tee "$tmp/control"
grep -qx 'Section: games' "$tmp/control" || fail "the package is not in section games"
depends=$(sed -n 's/^Depends: //p' "$tmp/control")
for need in libgl1 libegl1 libgl1-mesa-dri zenity libsdl2-2.0-0 libpng16-16 libjpeg62-turbo \
            libvorbisfile3 libc6; do
  grep -qE "(^|, )$need( |,|$)" <<<"$depends" || fail "the package does not depend on $need"
done

id=io.github.vudivudover.VudivUdover
expected=(usr/games/vudivudover usr/share/applications/$id.desktop
          usr/share/metainfo/$id.metainfo.xml usr/share/man/man6/vudivudover.6.gz
          usr/share/doc/vudivudover/copyright usr/share/doc/vudivudover/changelog.gz)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/vudivudover.png")
done
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$tmp/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort >"$tmp/files"
echo "the package installs:"
cat "$tmp/files"
diff "$tmp/expected" "$tmp/files" >&2 || fail "the package's files differ from the expected (< expected, > found)"

root=$tmp/root
dpkg -x "$deb" "$root"
mkdir "$tmp/home"
status=0
(cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH -u LD_PRELOAD HOME="$tmp/home" \
   XDG_CONFIG_HOME="$tmp/home" XDG_CACHE_HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/home" \
   "$root/usr/games/vudivudover" >"$tmp/out.txt" 2>&1) || status=$?
echo "the packaged game without a display, exit status $status:"
cat "$tmp/out.txt"
((status == 1)) || fail "exit status $status, not 1"
grep -q '^vudivudover: no display to show the game on: DISPLAY is not set' "$tmp/out.txt" ||
  fail "no message that the display is missing"
exit "$failed"
