# Sourced by the tests that start the real program: an Xvfb display with a small window
# manager, the program on it, and helpers that read its window's place and pixels.
# Needs: $program, the program to start.

x11_work=$(mktemp -d)
x11_pids=()
stop_display() {
    for pid in "${x11_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${x11_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    x11_pids=()
}
x11_cleanup() {
    stop_display
    rm -rf "$x11_work"
}
trap x11_cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# start_display <width>x<height> [dots per inch for the desktop's fonts and scale]
start_display() {
    stop_display
    rm -f "$x11_work/display"
    # Xvfb picks a free display itself and writes its number to the descriptor it is given;
    # -noreset keeps the desktop's resources while no client is connected.
    Xvfb -displayfd 3 -noreset -screen 0 "$1x24" -nolisten tcp 3>"$x11_work/display" >/dev/null 2>&1 &
    x11_pids+=($!)
    for _ in $(seq 100); do [ -s "$x11_work/display" ] && break; sleep 0.1; done
    [ -s "$x11_work/display" ] || fail "Xvfb did not start"
    export DISPLAY=:$(head -1 "$x11_work/display")
    if [ -n "${2:-}" ]; then
        echo "Xft.dpi: $2" >"$x11_work/resources"
        xrdb -nocpp -merge "$x11_work/resources"
    fi
    openbox --sm-disable >/dev/null 2>&1 &
    x11_pids+=($!)
    sleep 1
}

# Prints the id of a visible window whose title matches the pattern, waiting up to the given
# number of tenths of a second for it; prints nothing if none comes.
wait_for_window() {
    local found=
    for _ in $(seq "$2"); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}

# start_program [environment assignments...]: starts the program, waits for its window and
# sets window, and x y w h of its client area in screen pixels.
start_program() {
    env "$@" "$program" >"$x11_work/program.log" 2>&1 &
    x11_pids+=($!)
    window=$(wait_for_window '^Quorvane - by Varnhollow$' 100)
    [ -n "$window" ] || fail "no window titled 'Quorvane - by Varnhollow'"
    sleep 0.5
    read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF}
        /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
}

# frame_geometry: sets fx fy fw fh to the outer place and size of the window manager's frame
# around the window, title bar included: the window's ancestor that is a child of the root.
frame_geometry() {
    # The readers take all of xwininfo's output: one that stopped early would end it with a
    # broken pipe, which pipefail reports as a failure.
    local id=$window parent root
    root=$(xwininfo -root | awk '/Window id:/ && !r {r = $4} END{print r}')
    while parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ && !p {p = $4} END{print p}') &&
        [ -n "$parent" ] && [ "$parent" != "$root" ]; do
        id=$parent
    done
    read -r fx fy fw fh < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF}
        /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
}

# check_centred <screen width> <screen height>: the whole frame lies in the middle of the
# screen, its left edge at (screen width - frame width) / 2 and its top edge likewise, within
# 2 pixels.
check_centred() {
    frame_geometry
    local want_x=$((($1 - fw) / 2)) want_y=$((($2 - fh) / 2))
    echo "frame ${fw}x${fh} at $fx,$fy; centred would be $want_x,$want_y"
    [ "$fw" -gt "$w" ] && [ "$fh" -gt "$h" ] || fail "no window manager frame around the window (${fw}x${fh})"
    [ $((fx - want_x)) -ge -2 ] && [ $((fx - want_x)) -le 2 ] || fail "frame's left edge at $fx, centred would be $want_x"
    [ $((fy - want_y)) -ge -2 ] && [ $((fy - want_y)) -le 2 ] || fail "frame's top edge at $fy, centred would be $want_y"
}

shot() { import -window root "$x11_work/$1.png"; }

# The client area of a screenshot, saved to a file.
save_client() { convert "$x11_work/$1.png" -crop "${w}x${h}+$x+$y" +repage "$2"; }

# count <shot> <fx condition> <left> <top> <width> <height>: pixels meeting the condition in
# a client rectangle.
count() {
    convert "$x11_work/$1.png" -crop "$5x$6+$((x + $3))+$((y + $4))" +repage -fx "$2 ? 1 : 0" \
        -format '%[fx:round(mean*w*h)]' info:
}

# box <shot> <fx condition> <left> <top> <width> <height>: the bounding box "left top right
# bottom", in client pixels, of the pixels meeting the condition in a client rectangle.
box() {
    convert "$x11_work/$1.png" -crop "$5x$6+$((x + $3))+$((y + $4))" +repage -fx "$2 ? 1 : 0" \
        -format '%@' info: | awk -F'[x+]' -v l="$3" -v t="$4" '{ print l + $3, t + $4, l + $3 + $1 - 1, t + $4 + $2 - 1 }'
}

# colours <shot> <left> <top> <width> <height>: the distinct colours of a client rectangle,
# as sorted "#RRGGBB" words.
colours() {
    convert "$x11_work/$1.png" -crop "$4x$5+$((x + $2))+$((y + $3))" +repage -unique-colors -depth 8 txt:- |
        awk 'NR > 1 { print $3 }' | sort | paste -sd' '
}

# check_flag <shot> <name> <scale> <button: left top width height> <flag: width height>
#     <first column> <colours>:
# a flat image button's flag drawn pixel for pixel on a screen scaled by <scale>. The button
# and the flag are given in unscaled pixels. The flag is the pixels unlike the button's face
# (its top-left pixel); it must be its size times the scale and centred in the button, each
# within a pixel, and its columns from <first column> on must show exactly <colours>: a
# smoothed or shrunken image mixes its colours at every edge.
check_flag() {
    local shot=$1 name=$2 s=$3 bl bt bw bh
    read -r bl bt bw bh < <(awk -v s="$s" -v l="$4" -v t="$5" -v w="$6" -v h="$7" 'BEGIN {
        l0 = int(l * s); t0 = int(t * s); r = (l + w) * s; b = (t + h) * s
        print l0, t0, (r > int(r) ? int(r) + 1 : r) - l0, (b > int(b) ? int(b) + 1 : b) - t0 }')
    local found fl ft fr fb
    found=$(box "$shot" 'abs(r - p{0,0}.r) + abs(g - p{0,0}.g) + abs(b - p{0,0}.b) > 0.001' "$bl" "$bt" "$bw" "$bh")
    read -r fl ft fr fb <<<"$found"
    echo "$name flag at scale $s: $((fr - fl + 1))x$((fb - ft + 1)) at $fl,$ft in button ${bw}x${bh} at $bl,$bt"
    awk -v s="$s" -v l="$4" -v t="$5" -v w="$6" -v h="$7" -v fw="$8" -v fh="$9" \
        -v fl="$fl" -v ft="$ft" -v fr="$fr" -v fb="$fb" 'function off(a) { return a < 0 ? -a : a }
        BEGIN { exit !(off(fr - fl + 1 - fw * s) <= 1 && off(fb - ft + 1 - fh * s) <= 1 &&
            off((fl + fr + 1) / 2 - (l + w / 2) * s) <= 1 && off((ft + fb + 1) / 2 - (t + h / 2) * s) <= 1) }' ||
        fail "$name flag drawn $((fr - fl + 1))x$((fb - ft + 1)) at $fl,$ft, expected $8x$9 times $s centred in the button ${bw}x${bh} at $bl,$bt"
    local first drawn
    first=$(awk -v s="$s" -v c="${10}" -v fl="$fl" 'BEGIN { a = c * s; print fl + (a > int(a) ? int(a) + 1 : a) }')
    drawn=$(colours "$shot" "$first" "$ft" $((fr - first + 1)) $((fb - ft + 1)))
    [ "$drawn" = "${11}" ] || fail "$name flag at scale $s shows the colours $drawn, expected ${11}"
}

# check_flags <shot> <scale>: the window's three flags, each in its button.
check_flags() {
    check_flag "$1" "United Kingdom" "$2" 474 392 40 28 30 18 0 "#0000FF #FF0000 #FFFFFF"
    check_flag "$1" Italian "$2" 474 432 40 25 30 18 0 "#008000 #FF0000 #FFFFFF"
    # Right of the coat of arms the Spanish flag is its red and yellow bands alone.
    check_flag "$1" Spanish "$2" 474 464 40 28 32 21 18 "#C60B1E #FFC400"
}
