#!/usr/bin/env bash
# Starts the real program as a native Wayland client under weston's headless backend, drives
# it with a mouse and a keyboard that the compositor delivers (tests/wayland/weston_input.c)
# and with the actions a screen reader or switch program uses, and reads it through AT-SPI and
# the compositor's screenshots; nothing goes through X. Checks the controls' sizes, typing and
# a history written through assistive technology, the flags, the lookup from a click, the
# error box, the focus following the pointer, where the two menus open on a desktop that
# tells a program where the pointer is only while it is over the program's own windows, and
# the window's frame, which the program draws itself on this compositor: no maximise for the
# fixed-size window, and a close button that ends the program.
set -euo pipefail
program=$1
module=$2
screenshot=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
read_atspi() { /usr/bin/python3 "$here/atspi_read.py" "$@"; }

# A session bus of our own, so that the desktop's bus and its screen reader stay out of it.
if [ -z "${QUORVANE_WAYLAND_SESSION:-}" ]; then
    QUORVANE_WAYLAND_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

# A private runtime folder: the compositor's socket and the input pipe live there.
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- program output ---"
    cat "$work/program.log" 2>/dev/null || true
    echo "--- accessible tree ---"
    read_atspi --timeout 1 tree 2>&1 | grep -v 'list item' || true
    exit 1
}

# weston 10: the headless backend renders with pixman only when asked, and its screenshooter
# protocol needs --debug. No panel and no on-screen keyboard, so that the window is all there
# is on a plain background.
export XDG_RUNTIME_DIR=$work
unset DISPLAY
mkfifo "$work/input"
printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff203040\n[input-method]\npath=\n' \
    >"$work/weston.ini"
QUORVANE_WESTON_INPUT=$work/input weston --backend=headless-backend.so --use-pixman \
    --width=1280 --height=1024 --socket=quorvane-test --config="$work/weston.ini" --debug \
    --modules="$module" --log="$work/weston.log" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/quorvane-test" ] && break; sleep 0.1; done
[ -S "$work/quorvane-test" ] || { cat "$work/weston.log"; fail "weston did not start"; }
export WAYLAND_DISPLAY=quorvane-test
exec 5<>"$work/input" # read and write: never blocks, whoever opened it first

send() { echo "$*" >&5; }
tap() { for key; do send key "$key" 1; send key "$key" 0; done; }
# Linux input event codes.
KEY_ESC=1 KEY_ENTER=28 KEY_LEFTALT=56 KEY_A=30 KEY_D=32 KEY_I=23 KEY_S=31 KEY_T=20
BTN_LEFT=272 BTN_RIGHT=273
# The pointer starts in a corner that no placed window reaches.
send motion 1279 1023

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
# The sanitize build reports leaks when the program ends; those of Qt's Wayland platform are
# not the program's. The EGL driver is unloaded before the report and has no frame pointers:
# only a stack unwound by the debug information reaches the Qt frames under it.
export LSAN_OPTIONS=suppressions=$here/wayland/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}
export ASAN_OPTIONS=fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
read_atspi --timeout 20 find-text --role label --contains "Last moves" >/dev/null ||
    fail "the program is not on the accessibility bus"

# ---- The window and its controls at their sizes ----
size_of() { read_atspi extents --name "$1" | awk '{ print $3 "x" $4 }'; }
while read -r name size; do
    name=${name//_/ }
    [ "$(size_of "$name")" = "$size" ] || fail "$name is $(size_of "$name"), expected $size"
done <<'EOF'
Quorvane_-_by_Varnhollow 521x549
Last_moves 185x28
Spell_gestures 81x313
Spell_names 161x313
Combos 257x289
Spell_reference 465x161
Italian_reference 40x25
English_reference 40x28
Spanish_reference 40x28
Info 37x25
Change_Spellbook 161x17
EOF
echo "sizes: the window 521x549 and its controls as designed"

# ---- Where the compositor put the window ----
shot() { (cd "$work" && weston-screenshooter >/dev/null 2>&1 && mv wayland-screenshot-*.png "$1.png"); }
# The window is drawn in the button-face grey, its title bar too; the client area is what is
# left after the title bar and the thin border that matches the bottom one.
shot start
read -r fw fh fx fy < <(convert "$work/start.png" -fill black +opaque 'srgb(239,239,239)' \
    -format '%@\n' info: | tr 'x+' '  ')
border=$(((fw - 521) / 2))
x=$((fx + border)) y=$((fy + fh - 549 - border))
[ $((fw - 521)) -eq $((2 * border)) ] && [ "$border" -le 10 ] && [ $((y - fy)) -ge "$border" ] ||
    fail "no 521-pixel-wide window in the compositor's picture: ${fw}x${fh}+$fx+$fy"
pixel() { convert "$work/$1.png" -format "%[pixel:p{$((x + $2)),$((y + $3))}]" info:; }
# The move history's field: white inside, its frame just inside the field's edge.
[ "$(pixel start 172 22)" = "srgb(255,255,255)" ] && [ "$(pixel start 78 22)" = "srgb(239,239,239)" ] &&
    [ "$(pixel start 80 22)" != "srgb(239,239,239)" ] ||
    fail "the move history is not at 80,8 of a client area at $x,$y"
echo "placed by the compositor: client area at $x,$y of the 1280x1024 output"
to_screen() { echo $((x + $1)) $((y + $2)); }
# From assistive technology's coordinates, which on Wayland are the client area's own.
read -r ax ay _ < <(read_atspi extents --name "Quorvane - by Varnhollow")
point_of() { read -r px py rest < <(read_atspi item --name "$1" --row "$2") &&
    echo $((x + px - ax)) $((y + py - ay)) "$rest"; }
click() { send motion "$1" "$2"; send button "${3:-$BTN_LEFT}" 1; send button "${3:-$BTN_LEFT}" 0; }

focus_is() { read_atspi focused --expect "$1" >/dev/null || fail "$2: $(read_atspi --timeout 1 focused)"; }
combo_line() { read_atspi pane-text --name Combos --line 0; }
wait_for_line() {
    for _ in $(seq 50); do [ "$(combo_line)" = "$1" ] && return 0; sleep 0.1; done
    fail "$2: first combo line '$(combo_line)', expected '$1'"
}

# ---- Typing: the compositor gave the new window the keyboard, with the focus in the history ----
focus_is "Last moves" "at start"
tap $KEY_S $KEY_D
wait_for_line "2: Magic Missile [SD]" "typing s, d"
echo "typed sd: '$(combo_line)'"

# ---- Menus from the keyboard before the pointer was ever over the window: at the button ----
# What changed over the window between two pictures, leaving out the controls whose look a
# key or a blinking cursor changes (the move history and the two buttons): the top-left corner
# of the rest, in client pixels, or nothing.
changed_corner() {
    local left=$((x - fx)) top=$((y - fy))
    convert "$work/$1.png" "$work/$2.png" -compose difference -composite -crop "${fw}x${fh}+$fx+$fy" \
        +repage -colorspace gray -threshold 0 -fill black \
        -draw "rectangle $((left + 76)),$((top + 4)) $((left + 269)),$((top + 40))" \
        -draw "rectangle $((left + 308)),$((top + 326)) $((left + 477)),$((top + 350))" \
        -draw "rectangle $((left + 472)),$((top + 508)) $((left + 517)),$((top + 541))" \
        -format '%@' info: 2>/dev/null | awk -F'[x+]' -v l="$left" -v t="$top" '$1 > 0 { print $3 - l, $4 - t }'
}
# open_menu <access key> <name>: holds Alt and the key until the menu is on screen, as
# weston grants a menu only to a client whose request follows the key's press; sets mx my.
open_menu() {
    shot "before-$2"
    send key $KEY_LEFTALT 1
    send key "$1" 1
    mx= my=
    for _ in $(seq 30); do
        shot "open-$2"
        read -r mx my < <(changed_corner "before-$2" "open-$2") && break
        sleep 0.1
    done
    send key "$1" 0
    send key $KEY_LEFTALT 0
    [ -n "$mx" ] || fail "no menu on screen after Alt and the access key of $2"
}
open_menu $KEY_S spellbook
# Just below the bottom-left corner of "Change Spellbook" (312,330 161x17).
[ "$mx $my" = "312 347" ] || fail "the spellbook menu opened at $mx,$my, expected 312,347 below its button"
tap $KEY_ESC
focus_is "Last moves" "after Alt+S and Esc"
echo "Alt+S with the pointer never over the window: menu at $mx,$my, below the button"

# ---- A history written through assistive technology recomputes the combos ----
read_atspi set-text --name "Last moves" --text psdf >/dev/null || fail "the move history refused a text"
wait_for_line "4: Charm Person [PSDF]" "a history written through AT-SPI"
[ "$(read_atspi pane-text --name "Last moves")" = "PSDF" ] || fail "the history is not in capitals"
echo "AT-SPI wrote psdf: '$(combo_line)'"

# ---- The focus follows the pointer; a right press with no row selected: the error box ----
read -r gx gy < <(point_of "Spell gestures" 3)
send motion "$gx" "$gy"
focus_is "Spell gestures" "the pointer over the gesture list"
read -r nx ny < <(point_of "Spell names" 3)
send motion "$nx" "$ny"
focus_is "Spell names" "the pointer over the name list"
send button $BTN_RIGHT 1
send button $BTN_RIGHT 0
message=$(read_atspi find-text --role label --contains "List index") ||
    fail "no error box after a right press on the name list with no row selected"
[ "$message" = "List index out of bounds (-1)" ] || fail "error message '$message'"
sleep 0.3
shot error-box # the window inactive behind the box, for the frame's checks below
read_atspi action --name OK --role "push button" --action Press >/dev/null || fail "the error box has no OK to press"
for _ in $(seq 50); do read_atspi --timeout 0 find-text --role label --contains "List index" >/dev/null 2>&1 || break; sleep 0.1; done
read_atspi --timeout 0 find-text --role label --contains "List index" >/dev/null 2>&1 && fail "the error box stayed open"
echo "right press, nothing selected: '$message', closed by its OK"

# ---- Flags: pressed through assistive technology and clicked ----
first_name() { read_atspi item --name "Spell names" --row 0 | cut -d' ' -f3-; }
wait_for_name() {
    for _ in $(seq 50); do [ "$(first_name)" = "$1" ] && return 0; sleep 0.1; done
    fail "$2: the first spell name is '$(first_name)', expected '$1'"
}
read_atspi action --name "Italian reference" --action Press >/dev/null
wait_for_name "Disperdi magia" "the Italian flag's Press action"
read -r qx qy _ < <(read_atspi extents --name "Spanish reference")
read -r sx sy < <(to_screen $((qx - ax + 20)) $((qy - ay + 14)))
click "$sx" "$sy"
wait_for_name "Disipar Magia" "a click on the Spanish flag"
read_atspi action --name "English reference" --action Press >/dev/null
wait_for_name "Dispel Magic" "the English flag's Press action"
echo "flags: Italian pressed, Spanish clicked, English pressed"

# ---- A click on a row looks the spell up ----
read -r rx ry name < <(point_of "Spell names" 5)
gestures=$(read_atspi item --name "Spell gestures" --row 5 | cut -d' ' -f3-)
click "$rx" "$ry"
for _ in $(seq 50); do [ "$(read_atspi pane-text --name "Last moves")" = "$gestures" ] && break; sleep 0.1; done
[ "$(read_atspi pane-text --name "Last moves")" = "$gestures" ] ||
    fail "a click on '$name' did not put '$gestures' into the move history"
[[ "$(combo_line)" == *": $name [$gestures]" ]] || fail "first combo line '$(combo_line)' after choosing '$name'"
echo "click on '$name': history '$gestures', combos '$(combo_line)'"

# ---- Menus after the pointer left the window: where it was last seen over it ----
read -r lx ly < <(to_screen 100 200) # over the combos pane, which takes no focus
send motion "$lx" "$ly"
sleep 0.2
send motion 1279 1023
open_menu $KEY_I information
[ "$mx $my" = "100 200" ] || fail "the information menu opened at $mx,$my, expected 100,200 where the pointer left"
# T opens the submenu, held until the submenu is on screen as for the menus above: weston grants
# a popup only to a request that follows the key's press, and on a slow build (under the
# sanitizers) the request may come after a quick tap's release. A then chooses About.
shot before-submenu
send key $KEY_T 1
for _ in $(seq 50); do
    shot open-submenu
    read -r _ _ < <(changed_corner before-submenu open-submenu) && break
    sleep 0.1
done
send key $KEY_T 0
tap $KEY_A
about=$(read_atspi find-text --role label --contains "varnhollow@") || fail "Alt+I, T, A showed no About box"
tap $KEY_ENTER
focus_is "Last moves" "after the About box"
echo "Alt+I with the pointer gone: menu at $mx,$my where it was last over the window; T, A: '${about%%$'\n'*}'"

# ---- A click on the button: the menu at the pointer ----
read -r bx by < <(to_screen 400 338)
send motion "$bx" "$by"
sleep 0.2
shot before-click # with the pointer's arrow, which the menu's corner lies under
click "$bx" "$by"
mx= my=
for _ in $(seq 30); do
    shot open-click
    read -r mx my < <(changed_corner before-click open-click) && break
    sleep 0.1
done
[ "$mx $my" = "400 338" ] || fail "a click on Change Spellbook opened its menu at '$mx $my', expected 400,338"
tap $KEY_ESC
focus_is "Last moves" "after the clicked menu and Esc"
echo "click on Change Spellbook at 400,338: menu at $mx,$my"

if [ -n "$screenshot" ]; then
    mkdir -p "$(dirname "$screenshot")"
    convert "$work/open-click.png" -crop "${fw}x${fh}+$fx+$fy" +repage "$screenshot"
fi
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"

# ---- The frame: a title and a close button, as on X11 ----
# weston draws no frames; the program's own frame offers this fixed-size window no minimise and
# no maximise. Qt's own frame would have its maximise button 40 pixels left of the window's
# right edge in the middle of its title bar, and maximise on a double-click of the title bar;
# both are tried, and the window must keep its size and its place. The grey box (fx fy fw fh) is
# the frame inside its two outer lines, dark and light.
title=$((y - fy - 2))
frame_box() { convert "$work/$1.png" -fill black +opaque 'srgb(239,239,239)' -format '%@\n' info:; }
shot frame-before
before=$(frame_box frame-before)
click $((fx + fw - 40)) $((fy + 13))
sleep 0.5
click $((fx + fw / 2)) $((fy + title / 2))
click $((fx + fw / 2)) $((fy + title / 2))
sleep 1
shot frame-after
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after clicks on its title bar"
[ "$(size_of "Quorvane - by Varnhollow")" = 521x549 ] ||
    fail "the window is $(size_of "Quorvane - by Varnhollow") after clicks on its title bar, expected 521x549"
[ "$(frame_box frame-after)" = "$before" ] ||
    fail "the frame moved or changed size after clicks on its title bar: $before, then $(frame_box frame-after)"
echo "maximise's place and a double-click on the title bar: the window keeps 521x549 at $before"

# The program's frame, not Qt's: its title bar in the selection colour while the window is
# active, in grey while the error box was in front of it.
title_pixel() { convert "$work/$1.png" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]\n" \
    -crop "1x1+$((fx + 4))+$((fy + title / 2))" info:; }
if [ -n "$screenshot" ]; then
    convert "$work/frame-after.png" -crop "$((fw + 4))x40+$((fx - 2))+$((fy - 2))" +repage \
        "${screenshot%.png}-title-active.png"
    convert "$work/error-box.png" -crop "$((fw + 4))x40+$((fx - 2))+$((fy - 2))" +repage \
        "${screenshot%.png}-title-inactive.png"
    cp "$work/error-box.png" "${screenshot%.png}-error-box.png"
fi
read -r r g b < <(title_pixel frame-after)
[ "$b" -gt $((r + 40)) ] || fail "the active window's title bar is $r,$g,$b, not in the selection colour"
read -r r g b < <(title_pixel error-box)
[ "$r" = "$g" ] && [ "$g" = "$b" ] || fail "the inactive window's title bar is $r,$g,$b, not grey"
echo "the program's frame: title bar blue while active, grey behind the error box"

# A drag on the title bar moves the window with the pointer.
read -r dx dy <<<"-150 -100"
send motion $((fx + fw / 2)) $((fy + title / 2))
send button $BTN_LEFT 1
for step in 1 2 3 4 5; do send motion $((fx + fw / 2 + dx * step / 5)) $((fy + title / 2 + dy * step / 5)); sleep 0.05; done
send button $BTN_LEFT 0
sleep 0.5
shot frame-moved
read -r mw mh mx2 my2 < <(frame_box frame-moved | tr 'x+' '  ')
[ "$mw $mh $mx2 $my2" = "$fw $fh $((fx + dx)) $((fy + dy))" ] ||
    fail "a drag by $dx,$dy on the title bar left the frame at ${mw}x$mh+$mx2+$my2, from ${fw}x$fh+$fx+$fy"
fx=$mx2 fy=$my2
echo "a drag on the title bar moved the window by $dx,$dy"

# The program said nothing of what the compositor refused it.
if grep -v '^$' "$work/program.log" | grep -q .; then fail "the program wrote to its output"; fi

# The close button, at the title bar's right end, ends the program.
side=$((title - 6))
click $((fx + fw + 2 - 7 - side / 2)) $((fy - 2 + 7 + side / 2))
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program still runs after a click on its close button"
wait "$program_pid" || fail "the program ended with status $? after its close button"
echo "the close button ended the program"
echo "1 passed, 0 failed"
