#!/usr/bin/env bash
# Installs the Debian packages VARNOX needs to build and test, when any is missing.
set -euo pipefail

packages=(g++ make cmake git clang-format qt6-base-dev qt6-serialport-dev libgtest-dev libgmock-dev)
# The trend window and the shift history plot with Qt Charts.
packages+=(qt6-charts-dev)
# Qt Charts' CMake package needs Qt OpenGL's, which qt6-charts-dev does not pull in.
packages+=(libqt6opengl6-dev)
# The printed report's Times-metric serif (Liberation Serif stands in for Times).
packages+=(fonts-liberation)
# The tests read the report's PDF files back with pdftotext and pdftoppm.
packages+=(poppler-utils)
# The Debian package (scripts/package.sh): cpack finds the libraries' packages with
# dpkg-shlibdeps and the binaries with file.
packages+=(dpkg-dev file)
# The installed package's test: it waits for the settings file with inotifywait, checks the
# desktop entry and the AppStream file, and runs lintian on the package.
packages+=(inotify-tools desktop-file-utils appstream lintian)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
