#!/usr/bin/env bash
# Installs the Debian packages that building and playing the game need (run.sh).
# Quick when everything is there; pass --test for what the tests need too
# (test.sh), --tools for the art and sound generators and djpeg, --fuzz for
# clang and its libFuzzer runtime (the fuzzers in fuzz/).
set -euo pipefail

pkgs=(
  build-essential cmake ninja-build pkg-config lld
  libsdl2-dev libvorbis-dev libogg-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libgl-dev libegl-dev libgl1-mesa-dri
  zenity  # the file requester
)
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  xfonts-base  # Xvfb's fonts for the message boxes; a desktop's X server has its own
  locales  # the sources a unit test compiles a decimal-comma locale from
  desktop-file-utils appstream man-db  # the install test validates what it installs
  lintian file  # the package test: lintian, and cpack's dpkg-shlibdeps needs file
)
for opt in "$@"; do
  case "$opt" in
    --test) pkgs+=("${test_pkgs[@]}") ;;
    --tools) pkgs+=(python3 python3-numpy python3-pil sox vorbis-tools fonts-dejavu-core fonts-dejavu-extra
                    libjpeg-turbo-progs) ;;  # djpeg: tools/make_jpeg_references.sh; cjpeg: bench/load_image
    --fuzz) pkgs+=(clang libclang-rt-14-dev) ;;
    --style) pkgs+=(clang-format clang-tidy) ;;  # CI's style step, scripts/check-style.sh
    *) echo "install-deps: unknown option $opt" >&2; exit 2 ;;
  esac
done

# One query for all of them: a package dpkg does not know is missing too.
declare -A installed
while read -r p status; do
  [[ "$status" == "install ok installed" ]] && installed[$p]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${pkgs[@]}" 2>/dev/null || true)
missing=()
for p in "${pkgs[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another installation may hold the package manager's locks for a while.
wait_s=300
apt=($sudo apt-get -o DPkg::Lock::Timeout=$wait_s)
# update's lock on the package lists does not wait, so it is tried again.
for ((waited = 0; ; waited += 10)); do
  "${apt[@]}" update -qq && break
  ((waited < wait_s)) || exit 1
  echo "install-deps: apt-get update failed, trying again in 10 s" >&2
  sleep 10
done
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
