#!/usr/bin/env bash
# Tests the Debian package as installed: unpacks it into a temporary root and runs its
# programs from <root>/usr/bin with a fresh home, as a user of the installed package would,
# then has lintian check the package.
#
#   tests/package/installed-test.sh varnox_<version>_amd64.deb
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
deb=$(realpath "$1")
version=$(dpkg-deb --field "$deb" Version)

work=$(mktemp -d)
root=$work/root
bin=$root/usr/bin
app_id=io.github.varnox.Varnox
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
pass() { echo "PASS: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Runs a check named by its first argument; the rest is the command, whose output is shown
# only when it fails.
check() {
  local name=$1 output
  shift
  if output=$("$@" 2>&1); then
    pass "$name"
  else
    fail "$name"
    [ -z "$output" ] || printf '%s\n' "$output"
  fi
}

dpkg -x "$deb" "$root"
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config
export XDG_RUNTIME_DIR=$work/runtime
unset XDG_DATA_HOME XDG_CACHE_HOME DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
# Whatever the programs do, the installed files stay as they were unpacked.
listing() { (cd "$root" && find . -printf '%p %y %m %s %T@\n' | LC_ALL=C sort); }
listing >"$work/before.txt"

echo "== the installed files"
for file in usr/bin/varnox usr/bin/varnox-cli usr/bin/varnox-board \
  usr/libexec/varnox/varnox-cli-report; do
  check "$file is an executable" test -x "$root/$file"
done
for file in usr/share/varnox/Support/CommErrCodes.txt usr/share/varnox/Support/FaultErrCodes.txt \
  usr/share/varnox/Help/VARNOX.html usr/share/doc/varnox/copyright \
  usr/share/icons/hicolor/scalable/apps/$app_id.svg usr/share/icons/hicolor/48x48/apps/$app_id.png \
  usr/share/man/man1/varnox.1.gz usr/share/man/man1/varnox-cli.1.gz \
  usr/share/man/man1/varnox-board.1.gz; do
  check "$file is installed" test -s "$root/$file"
done
desktop=$root/usr/share/applications/$app_id.desktop
check "the desktop entry is valid" desktop-file-validate "$desktop"
check "the desktop entry starts varnox" grep -qx 'Exec=varnox' "$desktop"
check "the AppStream file is valid" \
  appstreamcli validate --no-net --no-color "$root/usr/share/metainfo/$app_id.metainfo.xml"
check "the AppStream file names the release $version" \
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml"

echo "== --version"
for program in varnox varnox-cli varnox-board; do
  if output=$("$bin/$program" --version) && grep -qF "$program (VARNOX) $version" <<<"$output"; then
    pass "$program --version names $version"
  else
    fail "$program --version names $version: got '$output'"
  fi
done

echo "== varnox-cli through varnox-board"
coproc BOARD { exec "$bin/varnox-board" --set D1100=1234567 --set W628=1500; }
board_pid=$BOARD_PID
started+=("$board_pid")
device=
if read -r -t 10 word device <&"${BOARD[0]}" && [ "$word" = ready ] && [ -c "$device" ]; then
  pass "varnox-board serves $device"
else
  fail "varnox-board printed no 'ready DEVICE' line"
fi
if [ -n "$device" ]; then
  # With the device and the speed given, varnox-cli reads no settings file and writes none.
  cli=("$bin/varnox-cli" --device "$device" --baud 9600)
  if values=$("${cli[@]}" read D1100 W628) && [ "$values" = $'1234567\n1500' ]; then
    pass "varnox-cli reads the preset cells D1100 and W628"
  else
    fail "varnox-cli read D1100 W628 gave '$values', not 1234567 and 1500"
  fi
  # Installed, the port table is the user's: port 3 mapped to the board opens it.
  check "varnox-cli ports --map 3 maps port 3 to the board" \
    "$bin/varnox-cli" ports --map 3 "$device"
  if values=$("$bin/varnox-cli" --port 3 --baud 9600 read D1100) && [ "$values" = 1234567 ]; then
    pass "varnox-cli reads D1100 through port 3 of the user's port table"
  else
    fail "varnox-cli --port 3 read D1100 gave '$values', not 1234567"
  fi
  # The set-up file the report below prints: the board's PROG group, good cans included.
  check "varnox-cli uploads the PROG group into a set-up file" \
    "${cli[@]}" upload prog "$work/line 3.sdt"
fi
kill -TERM "$board_pid"
board_status=0
wait "$board_pid" || board_status=$?
check "varnox-board stops on SIGTERM with status 0" test "$board_status" -eq 0

echo "== varnox-cli report (varnox-cli-report from /usr/libexec/varnox)"
pdf=$work/report.pdf
if [ -f "$work/line 3.sdt" ] && "$bin/varnox-cli" report "$work/line 3.sdt" --pdf "$pdf" &&
  [ -s "$pdf" ]; then
  pass "varnox-cli report writes the PDF file"
  text=$(pdftotext -layout "$pdf" -)
  check "the report is headed by the set-up file's name" \
    grep -qF 'VARNOX Report: [line 3.sdt]' <<<"$text"
  check "the report shows the good cans uploaded from the board" \
    grep -qE 'Total Good Cans: +1,?234,?567$' <<<"$text"
else
  fail "varnox-cli report wrote no PDF file"
fi

echo "== varnox, offscreen, until its main window shows"
settings=$XDG_CONFIG_HOME/varnox
mkdir -p "$settings"
# The program writes its default settings file when the main window first shows; the file
# is awaited as it is closed or renamed into place.
coproc WATCH { exec inotifywait -m -e close_write,moved_to --format '%e %f' "$settings" 2>&1; }
watch_pid=$WATCH_PID
started+=("$watch_pid")
established=no
while read -r -t 10 line <&"${WATCH[0]}"; do
  if [ "$line" = "Watches established." ]; then
    established=yes
    break
  fi
done
check "inotifywait watches $settings" test "$established" = yes
"$bin/varnox" >"$work/varnox.log" 2>&1 &
gui_pid=$!
started+=("$gui_pid")
if timeout 60 grep -qm1 ' RSPort\.cfg$' <&"${WATCH[0]}"; then
  pass "varnox writes its settings file RSPort.cfg into $settings"
else
  fail "varnox wrote no RSPort.cfg into $settings within 60 s"
fi
if kill -0 "$gui_pid" 2>/dev/null; then
  pass "varnox runs until it is stopped"
  kill -TERM "$gui_pid"
  gui_status=0
  wait "$gui_pid" || gui_status=$?
  # SIGTERM closes the main window the normal way, so the program ends with status 0.
  check "varnox closes on SIGTERM (status $gui_status)" test "$gui_status" -eq 0
else
  gui_status=0
  wait "$gui_pid" || gui_status=$?
  fail "varnox ended by itself with status $gui_status before it was stopped"
  cat "$work/varnox.log"
fi
kill "$watch_pid" 2>/dev/null || true

echo "== where the files went"
listing >"$work/after.txt"
if diff "$work/before.txt" "$work/after.txt"; then
  pass "nothing under the installed root changed"
else
  fail "the programs wrote under the installed root (lines above)"
fi
check "the settings landed in \$XDG_CONFIG_HOME/varnox" test -s "$settings/RSPort.cfg"
check "the port table landed in \$XDG_CONFIG_HOME/varnox" test -L "$settings/ports/COM3"

echo "== lintian"
if command -v lintian >/dev/null 2>&1; then
  report=$(lintian "$deb" 2>&1) || true
  [ -n "$report" ] && printf '%s\n' "$report"
  if grep -q '^E:' <<<"$report"; then
    fail "lintian reports errors"
  else
    pass "lintian reports no errors"
  fi
else
  echo "SKIP: lintian is not installed"
fi

if [ "$failures" -ne 0 ]; then
  echo "FAIL: $failures check(s) of the installed package failed"
  exit 1
fi
echo "PASS: the installed package"
