#!/usr/bin/env bash
# Builds VARNOX and starts it with the simulated board serving COM1 of its program folder.
# Lines typed here are commands for the running board ("set F18=1" raises the timing signal
# alarm, "help" lists them all). Leaving VARNOX stops the board.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOX_TESTS=OFF -DVARNOX_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target varnox varnox-board varnox-cli
bin="$build/bin"

# Port 1 is where the board links itself; a program folder without settings points there.
settings="$bin/Support/RSPort.cfg"
if [ ! -s "$settings" ]; then
  mkdir -p "$bin/Support"
  printf '1,9600\r\n' > "$settings"
fi

coproc BOARD { exec "$bin/varnox-board" --com 1 --folder "$bin" --control --machine \
  --set D1100=123456 --set D1104=789 --set B53=234 --set W1000=1101 --set B1002=12 \
  --set B1005=30 --set B1004=75 --pls "single 1 345 165"; }
board=$BOARD_PID
# Copies of the coprocess's pipes, which (unlike its own) background jobs inherit.
exec {board_out}<&"${BOARD[0]}" {board_in}>&"${BOARD[1]}"

gui=
relay=
cleanup() {
  for pid in $gui $relay $board; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
read -r -t 10 ready <&"$board_out" || { echo "the simulated board did not start" >&2; exit 1; }
echo "Simulated board: $ready, linked as COM1 in $bin/Support/ports"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM="vnc:size=1280x800"
  echo "No display found: VARNOX shows its window over VNC; connect a viewer to localhost:5900."
fi
"$bin/varnox" &
gui=$!

cat <<'HELP'
VARNOX is running. Press F3 (View > Online Data) to go ONLINE with the simulated board.
The machine runs: counts grow and the PMT values move. Type board commands here, for example:
  machine stop   stop the machine                  machine start   run it again
  alarm timing   raise the timing signal alarm     set F18=0       clear it
  set W628=5     bad pocket alarms 1 and 3         alarm clear     clear every alarm
  alarm offset+  PMT offset alarm (PMT screen)     machine status  counts, gain, threshold
  cable cal      move the cable to the CAL PORT, which the PMT screen needs (cable prog: back)
  pls status     the limit switch's scale, offset, speed, position (pls set speed=30 turns it)
  get F133       the Shift Data "Transfer Data" flag (1 while the button is held)
  df1-error 240 27   a DF1 link layer error (Serial Communications)   df1-error clear   end it
  fault-code 10  a board fault code (fault-code 0 clears it)
  set W1108=17 B4050=9   after "machine stop" and an upload of the PROG group, exactly the two
                 rows File > Compare with Board... shows differing
  machine speed 900   change the speed; Window > Trends plots it with the PMT average, and
                 the main display's gain arrows move the average (tick PMT applied gain too)
  help           list every command
HELP
# The board's answers go straight to this terminal; typed lines go to the board until
# VARNOX ends.
cat <&"$board_out" &
relay=$!
while kill -0 "$gui" 2>/dev/null; do
  if read -r -t 1 line; then
    printf '%s\n' "$line" >&"$board_in"
  elif [ $? -le 128 ]; then
    wait "$gui" || true   # no more input: just wait for VARNOX to end
    break
  fi
done
