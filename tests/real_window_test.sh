#!/usr/bin/env bash
# Starts the real program under Xvfb with a small window manager and uses it as a person
# would: reads the title, the client size, the place and the icon name that taskbars show,
# looks at the flags, types "sd" and looks at the combos pane's colours and weights,
# right-clicks a list at start and reads the error box, clicks the Italian flag and sees the
# reference change, clicks a list right after a menu item chosen with Enter, and clicks a list
# right after a file chosen in the Open dialog by typing its name.
set -euo pipefail
program=$1
screenshot=${2:-}
source "$(dirname "$0")/x11_session.sh"

start_display 1280x1024
start_program
echo "window $w x $h at $x,$y"

# Client size and place: the whole window, frame and title bar counted in, centred on the
# 1280 x 1024 screen.
[ "$w" = 521 ] && [ "$h" = 549 ] || fail "client area ${w}x${h}, expected 521x549"
check_centred 1280 1024

# The taskbar's text: the window's icon name, in both of its properties, is the application
# title, the program file's name.
for property in WM_ICON_NAME _NET_WM_ICON_NAME; do
    icon_name=$(xprop -id "$window" "$property" | sed -n 's/^[^=]*= "\(.*\)"$/\1/p')
    [ "$icon_name" = Quorvane ] || fail "$property is '$icon_name', expected the application title Quorvane"
done
echo "icon name: Quorvane"

# The flags at their own size, pixel for pixel, with the pointer away from them.
xdotool mousemove $((x + 150)) $((y + 20))
sleep 0.3
shot start
check_flags start 1

# How bold a client rectangle's text is: the share of its dark pixels that have a dark right
# neighbour, about 0.5 for bold strokes two pixels wide and about 0.3 for regular ones.
boldness() {
    convert "$x11_work/$1.png" -crop "$4x$5+$((x + $2))+$((y + $3))" +repage -colorspace gray -threshold 30% -negate \
        \( +clone -morphology Erode Rectangle:2x1 \) -format '%[fx:mean*w*h] ' info: |
        awk '{ printf "%.2f", ($1 > 0 ? $2 / $1 : 0) }'
}

# A right-button press on the gesture list right after start: nothing is selected.
xdotool mousemove $((x + 300)) $((y + 60)) click 3
error_box=$(wait_for_window '^Quorvane$' 50)
[ -n "$error_box" ] || fail "no error box captioned 'Quorvane' after a right-click on the list"
xdotool windowactivate --sync "$error_box" >/dev/null 2>&1 || true
sleep 0.3
xdotool key Return
sleep 0.5
xdotool search --onlyvisible --name '^Quorvane$' >/dev/null 2>&1 && fail "the error box did not close"

# Typing into the move history as a person would.
xdotool mousemove $((x + 150)) $((y + 20))
sleep 0.2
xdotool type --delay 80 "sd"
sleep 0.5
shot typed
blue=$(count typed 'b>0.7 && r<0.3 && g<0.3' 8 56 257 20)
[ "$blue" -gt 10 ] || fail "no blue gestures on the first combo line ($blue pixels)"
echo "first combo line: $blue blue pixels"
# "sd" spells Magic Missile exactly: the first line is bold, the second is not.
first=$(boldness typed 10 56 245 13)
second=$(boldness typed 10 69 245 13)
awk -v a="$first" -v b="$second" 'BEGIN { exit !(a > 1.4 * b) }' ||
    fail "the first combo line is not bold (boldness $first against $second for the second line)"
echo "boldness: first line $first, second line $second"
[ -z "$screenshot" ] || { mkdir -p "$(dirname "$screenshot")" && save_client typed "$screenshot"; }

# The Italian flag replaces the reference text.
shot before
xdotool mousemove $((x + 494)) $((y + 444)) click 1
sleep 0.5
shot after
changed=$(compare -metric AE -crop "465x161+$((x + 8))+$((y + 384))" "$x11_work/before.png" "$x11_work/after.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt 100 ] || fail "the reference pane did not change after the Italian flag ($changed pixels)"
echo "reference pane: $changed pixels changed"

# A click right after a menu item chosen with Enter reaches the list. The program is held
# still while Enter and the click are sent, so that the X server delivers the click while the
# menu still holds the pointer, as it does when the click follows the key within moments.
program_pid=${x11_pids[-1]}
xdotool mousemove $((x + 300)) $((y + 22))
sleep 0.3
shot before_menu
xdotool key alt+s
sleep 0.5
xdotool key Down
sleep 0.3
kill -STOP "$program_pid"
xdotool key Return click 1
sleep 0.2
kill -CONT "$program_pid"
sleep 0.8
shot after_menu
changed=$(compare -metric AE -crop "257x289+$((x + 8))+$((y + 56))" "$x11_work/before_menu.png" "$x11_work/after_menu.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt 100 ] ||
    fail "a click on the gesture list right after Enter in the spellbook menu did nothing ($changed pixels)"
echo "click after an Enter-chosen menu item: $changed pixels of the combos pane changed"

# A file chosen by typing its whole name and Enter: the dialog's name-completion popup, shown
# while the name was typed, must go with the dialog, so that one click on a row of the loaded
# list looks that row up. The combos pane right after the click must be the one that typing
# the row's gestures gives: then the history holds them.
printf 'DFW\nPSDF\nSD\n' >"$x11_work/skirmish.gestures.txt"
xdotool mousemove $((x + 150)) $((y + 20))
sleep 0.2
xdotool key ctrl+a BackSpace
sleep 0.3
shot empty_history
xdotool key alt+s
sleep 0.5
xdotool key c g
dialog=$(wait_for_window '^Open$' 50)
[ -n "$dialog" ] || fail "no Open dialog after Alt+S, C, G"
sleep 0.5
xdotool type --delay 30 "$x11_work/skirmish.gestures.txt"
sleep 0.5
xdotool key Return
sleep 0.8
xdotool mousemove $((x + 300)) $((y + 35)) click 1 # the second row, PSDF
sleep 0.5
shot row_clicked
xdotool mousemove $((x + 150)) $((y + 20))
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 30 "psdf"
sleep 0.5
shot row_typed
pane="257x289+$((x + 8))+$((y + 56))"
changed=$(compare -metric AE -crop "$pane" "$x11_work/empty_history.png" "$x11_work/row_clicked.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt 100 ] ||
    fail "a click on a row right after a file chosen by name and Enter did nothing ($changed pixels)"
differing=$(compare -metric AE -crop "$pane" "$x11_work/row_clicked.png" "$x11_work/row_typed.png" null: 2>&1 || true)
[ "${differing%%.*}" -eq 0 ] ||
    fail "the click on the row PSDF gave other combos than typing PSDF ($differing pixels differ)"
echo "file chosen by name and Enter, then a click on the row PSDF: its combos ($changed pixels)"

# A dark style: the combos pane takes the style's dark base, and the gestures made are drawn
# lighter, in their own hue, so that they stand out from it by 4.5 : 1 at least.
# gesture_contrast <shot> <left> <top> <width> <height>: in a client rectangle of the pane, the
# background (the commonest colour), the ink of the blue gestures (of the pixels clearly bluer
# than red and green, the one farthest from the background) and the contrast of the two as the
# accessibility guidelines reckon it.
gesture_contrast() {
    convert "$x11_work/$1.png" -crop "$4x$5+$((x + $2))+$((y + $3))" +repage -depth 8 txt:- |
        awk -F'[(,)]' 'function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
            function lum(r, g, b) { return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b) }
            NR > 1 { px[NR] = $3 "," $4 "," $5; if (++n[px[NR]] > most) { most = n[px[NR]]; base = px[NR] } }
            END {
                split(base, k, ",")
                for (i in px) {
                    split(px[i], c, ",")
                    d = (c[1] - k[1]) ^ 2 + (c[2] - k[2]) ^ 2 + (c[3] - k[3]) ^ 2
                    if (c[3] - (c[1] > c[2] ? c[1] : c[2]) > 50 && d > far) { far = d; ink = px[i] }
                }
                if (ink == "") { print base, "none", 0; exit }
                split(ink, c, ",")
                a = lum(c[1], c[2], c[3]) + 0.05; b = lum(k[1], k[2], k[3]) + 0.05
                printf "%s %s %.2f\n", base, ink, (a > b ? a / b : b / a)
            }'
}
start_display 1280x1024
start_program QT_STYLE_OVERRIDE=Adwaita-Dark
xdotool mousemove $((x + 150)) $((y + 20))
sleep 0.2
xdotool type --delay 80 "sd"
sleep 0.5
shot dark
read -r background ink contrast < <(gesture_contrast dark 8 56 257 13)
echo "dark style: gestures drawn in rgb($ink) on rgb($background), $contrast : 1"
IFS=, read -r r g b <<<"$background"
[ $((r + g + b)) -lt 300 ] || fail "the combos pane is not dark under Adwaita-Dark (rgb($background)): is adwaita-qt6 installed?"
awk -v c="$contrast" 'BEGIN { exit !(c >= 4.5) }' ||
    fail "the first combo line's gestures stand out from the dark pane by $contrast : 1 only"
[ -z "$screenshot" ] || save_client dark "${screenshot%.png}-dark.png"

# The first appearance, over fifty starts: watched from the root window, where the window
# manager creates, maps and moves the frame around each new window, the frame is mapped in the
# middle of the screen (within 2 pixels) and stays there; a window placed before its frame was
# known would appear off centre and then jump.
start_display 1280x1024
# Line by line, and appended to, so that the lines this script adds stand where they belong.
stdbuf -oL xev -root -event substructure >>"$x11_work/starts.log" 2>&1 &
x11_pids+=($!)
sleep 0.3
clients=()
find_window() { xdotool search --onlyvisible --name '^Quorvane - by Varnhollow$' 2>/dev/null | head -1 || true; }
for start in $(seq 50); do
    "$program" >/dev/null 2>&1 &
    pid=$!
    client=
    for _ in $(seq 200); do
        client=$(find_window)
        [ -n "$client" ] && break
        sleep 0.05
    done
    [ -n "$client" ] || fail "start $start: no window"
    sleep 0.3 # for a late move to be seen
    # What the window manager does with the frame once the program has gone is not looked at.
    echo "ending $start" >>"$x11_work/starts.log"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    # The next program may be given the same window id once this one's is gone.
    for _ in $(seq 100); do [ -z "$(find_window)" ] && break; sleep 0.05; done
    clients+=("$(printf '0x%x' "$client")")
done
sleep 0.3
# Each event of xev is a line naming it and a line of details. For each frame that one of the
# windows was put into: its place when mapped (its last configuration before) and every place
# after.
report=$(awk -v screen_w=1280 -v screen_h=1024 -v clients="${clients[*]}" '
    BEGIN { n = split(clients, c, " "); for (i = 1; i <= n; i++) ours[c[i]] = 1 }
    /^ending / { delete mapped; next }
    /^[A-Za-z]/ { event = $1; next }
    event == "ReparentNotify" && match($0, /window 0x[0-9a-f]+, parent 0x[0-9a-f]+/) {
        split(substr($0, RSTART, RLENGTH), f, /[ ,]+/)
        if (f[2] in ours) { frame[f[4]] = f[2]; mapped[f[4]] = 0 }
        event = ""; next
    }
    event == "UnmapNotify" && match($0, /window 0x[0-9a-f]+/) {
        mapped[substr($0, RSTART + 7, RLENGTH - 7)] = 0 # its id may serve a later frame
        event = ""; next
    }
    event == "ConfigureNotify" && match($0, /window 0x[0-9a-f]+, \([-0-9]+,[-0-9]+\), width [0-9]+, height [0-9]+/) {
        split(substr($0, RSTART, RLENGTH), f, /[ ,()]+/)
        id = f[2]; x[id] = f[3]; y[id] = f[4]; w[id] = f[6]; h[id] = f[8]
        if (mapped[id]) check(id, "moved to")
        event = ""; next
    }
    event == "MapNotify" && match($0, /window 0x[0-9a-f]+/) {
        id = substr($0, RSTART + 7, RLENGTH - 7)
        if (id in frame) { mapped[id] = 1; starts++; check(id, "mapped at") }
        event = ""; next
    }
    function check(id, how,   dx, dy) {
        dx = x[id] - int((screen_w - w[id]) / 2); dy = y[id] - int((screen_h - h[id]) / 2)
        if (dx < -2 || dx > 2 || dy < -2 || dy > 2) {
            printf "frame of %s %s %d,%d (%+d,%+d from the centre)\n", frame[id], how, x[id], y[id], dx, dy
            off++
        }
    }
    END { printf "%d starts, %d places off centre\n", starts, off }' "$x11_work/starts.log")
echo "$report" | tail -1
[ "$(echo "$report" | tail -1)" = "50 starts, 0 places off centre" ] || fail "first appearances: $report"

echo "1 passed, 0 failed"
