#!/usr/bin/env bash
# Builds VARNOX, starts the simulated board on COM1 of the program folder and reads a few of
# its cells live with varnox-cli. Ctrl-C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOX_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target varnox-board varnox-cli
bin="$build/bin"

# Port 1 is where a fresh settings file points; the board links Support/ports/COM1 to itself.
coproc BOARD { exec "$bin/varnox-board" --com 1 --folder "$bin" \
  --set W628=1500 --set B34=4 --set D1100=123456789; }
board=$BOARD_PID
trap 'kill $board 2>/dev/null; wait $board 2>/dev/null' EXIT
read -r -t 10 ready <&"${BOARD[0]}" || { echo "the simulated board did not start" >&2; exit 1; }
echo "Simulated board: $ready"

echo "Reading W628 B34 D1100 F18 from the simulated board on COM1 (Ctrl-C to stop):"
"$bin/varnox-cli" watch W628 B34 D1100 F18 --count "${VARNOX_DEMO_PASSES:-20}"
