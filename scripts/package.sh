#!/usr/bin/env bash
# Builds the Debian package of VARNOX (Release, without tests and benchmarks) in build-pkg
# and prints the path of the .deb. A rerun rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
# The package's files and folders get their modes from the staged tree.
umask 022
build=build-pkg
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Hardened as Debian builds its packages (dpkg-buildflags with hardening=+all), with the
# optimisation of the Release build.
hardening_cxx="-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security"
hardening_ld="-Wl,-z,relro -Wl,-z,now"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOX_TESTS=OFF -DVARNOX_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$hardening_cxx" -DCMAKE_EXE_LINKER_FLAGS="$hardening_ld" >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
output=$(cd "$build" && cpack -G DEB)
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$output")
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  printf '%s\n' "$output" >&2
  echo "package.sh: cpack made no .deb" >&2
  exit 1
fi
echo "$deb"
