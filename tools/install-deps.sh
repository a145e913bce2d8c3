#!/bin/sh
# Installs the Debian packages the build, the tests and the program need, when missing.
set -eu
PACKAGES="cmake g++ make pkg-config
qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-qpa-plugins libqt6svg6 qt6-charts-dev libqt6opengl6-dev
libsqlite3-dev sqlite3 zlib1g-dev libfontconfig-dev
libespeak-ng-dev espeak-ng-data flite1-dev
fonts-liberation2 fonts-dejavu-core
libbenchmark-dev poppler-utils
desktop-file-utils appstream lintian
libxcb1-dev
xvfb openbox xdotool"
[ "${NIVRA_WITH_FUZZ:-0}" = 1 ] && PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing missing Debian packages:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
