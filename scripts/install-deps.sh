#!/usr/bin/env bash
# Installs every Debian package wuzo builds, tests and runs with.
# Quiet and quick when everything is already there; runs apt-get update at most once.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev zlib1g-dev libminizip-dev libpng-dev libjpeg62-turbo-dev libgif-dev libbz2-dev
  libtinyxml-dev librabbitmq-dev libev-dev libopencore-amrnb-dev liboauth-dev
  libcurl4-openssl-dev libssl-dev libpcre2-dev libfreetype-dev libfontconfig-dev fonts-wqy-microhei fonts-hanazono
  libcairo2-dev libsdl2-dev libcpp-httplib-dev librsvg2-bin rabbitmq-server openssl nlohmann-json3-dev
  libpixman-1-dev libx11-dev unicode-data xvfb stress-ng e2fsprogs util-linux
  clang libclang-rt-14-dev llvm
)

# One query for them all (one per package took up to half a minute on a
# busy machine); a package dpkg does not know is left out of its answer.
declare -A installed=()
while read -r name state; do
  [ "$state" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# The broker package starts a system-wide node on install; tests run their own, so keep it from starting.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
  $sudo chmod +x /usr/sbin/policy-rc.d
  trap '$sudo rm -f /usr/sbin/policy-rc.d' EXIT
fi
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
