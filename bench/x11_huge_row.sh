#!/usr/bin/env bash
# The real program in a real window under Xvfb with a window manager: a gesture file of one row
# of 50 MiB is loaded through the spellbook menu, then the row is clicked, a move typed after
# it, the move taken back with Ctrl+Z and typed again. For each, the processor time the program
# spends until it is idle again (user and system, from /proc), which covers the recompute, the
# layout and the paint. A benchmark, not a test: it prints figures and checks nothing.
#
# Usage: bench/x11_huge_row.sh build/release/app/Quorvane
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/x11_session.sh
source "$here/../tests/x11_session.sh"

file="$x11_work/huge-row.txt"
python3 -c "import sys; sys.stdout.write('DFPSW?' * (50 * 1024 * 1024 // 6) + '\r\nSD\r\n')" >"$file"

start_display 1024x768
start_program
pid=${x11_pids[-1]}
ticks=$(getconf CLK_TCK)

cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# Waits until the program has used no processor time for half a second.
settle() {
    local before after
    before=$(cpu)
    while sleep 0.5; after=$(cpu); [ "$after" != "$before" ]; do before=$after; done
}
# measure <label> <xdotool arguments...>
measure() {
    local label=$1 start end
    shift
    settle
    start=$(cpu)
    xdotool "$@"
    sleep 0.2
    settle
    end=$(cpu)
    awk -v l="$label" -v t=$((end - start)) -v hz="$ticks" 'BEGIN { printf "%-40s %6.0f ms\n", l, 1000 * t / hz }'
}

xdotool key alt+s
sleep 0.5
xdotool key c
sleep 0.3
xdotool key g
sleep 1
xdotool type --delay 20 "$file"
measure "load of the 50 MiB row as gestures" key Return
xdotool key Escape
sleep 0.3
xdotool mousemove $((x + 300)) $((y + 200)) click 1
sleep 0.5
measure "click on the 50 MiB row" mousemove $((x + 300)) $((y + 22)) click 1
xdotool mousemove $((x + 150)) $((y + 20))
sleep 0.3
measure "one more move typed after it" key d
measure "Ctrl+Z" key ctrl+z
measure "the move typed again" key d
measure "Ctrl+A, a move typed" key ctrl+a d
measure "Ctrl+Z, the whole row back" key ctrl+z
