#!/bin/sh
# The velm program in its SDL window under Xvfb, played with xdotool as a player would:
# the brand logo clicked through, the title, a new game, a quick save from the message
# window's button, a save through the menu's dialog with a comment, the end with F12. Screenshots of the screen (ImageMagick's
# import) are checked at each step: the logo is light, the title dark with a lighter menu
# column, the story shows its message window, the dialog its slot list. Places in the
# dialog are those of the generic dialog view at its default font. Run inside xvfb-run:
#   play_xvfb.sh VELM DATA_FOLDER
set -eu

velm=$1
data=$2
scratch=$(mktemp -d /tmp/velm_play_xvfb_XXXXXX)
trap 'kill $pid 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/game" "$scratch/home/Documents" "$scratch/run"
chmod 700 "$scratch/run"
ln "$velm" "$scratch/game/velm" 2>/dev/null || cp "$velm" "$scratch/game/velm"
cp -r "$data" "$scratch/data"
settings="$scratch/home/Documents/quorrin/velm_trial"

fail() {
    echo "play_xvfb: $*" >&2
    exit 1
}

HOME="$scratch/home" XDG_DOCUMENTS_DIR="$scratch/home/Documents" XDG_RUNTIME_DIR="$scratch/run" \
    "$scratch/game/velm" -W >"$scratch/log" 2>&1 &
pid=$!

window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window showed: $(cat "$scratch/log")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window"
# The picture is the window's lowest 800 x 600; the menu bar lies above it.
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((Y + HEIGHT - 600))
left=$X

# click X Y: a left click at a place of the picture, held over a few frames as a hand
# holds it (the game samples the button once per frame).
click() {
    xdotool mousemove $((left + $1)) $((top + $2)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.25
}

# brightness X Y W H: the mean brightness (0..255) of a part of the picture on screen.
brightness() {
    import -window root -crop "$3x$4+$((left + $1))+$((top + $2))" "$scratch/shot.png"
    convert "$scratch/shot.png" -colorspace gray -format '%[fx:int(mean*255)]' info:
}

# expect NAME VALUE LOW HIGH
expect() {
    [ "$2" -ge "$3" ] && [ "$2" -le "$4" ] || fail "$1: $2 is not within $3..$4"
    echo "play_xvfb: $1 $2 (within $3..$4)"
}

# await NAME LOW HIGH X Y W H: the part's brightness comes within LOW..HIGH in ten seconds
# (fades take their frames, and a slow build takes longer to reach them).
await() {
    name=$1 low=$2 high=$3
    shift 3
    value=0
    for _ in $(seq 50); do
        value=$(brightness "$@")
        [ "$value" -ge "$low" ] && [ "$value" -le "$high" ] && break
        sleep 0.2
    done
    expect "$name" "$value" "$low" "$high"
}

await "brand logo" 140 255 0 0 800 600
click 400 300   # the hold ends
click 400 300   # the fade ends
click 400 300   # beside the title's menu: nothing
await "title" 20 90 0 0 800 600
expect "title menu over the picture" "$(brightness 520 292 248 280)" 25 120

click 644 360   # はじめから
sleep 2
# The message window's quick save, once the first page waits at its end (clicks while it
# types only hurry the text).
for _ in $(seq 30); do
    [ -f "$settings/save/save91.dat" ] && break
    click 776 524
    sleep 1
done
[ -f "$settings/save/save91.dat" ] || fail "the quick save made no slot 91"
echo "play_xvfb: quick save in slot 91"
expect "the story's message window" "$(brightness 0 400 800 200)" 15 255

# The menu's save dialog: slot 3, a comment typed, saved.
xdotool mousemove $((left + 140)) $((Y + 10)) mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 0.5
xdotool mousemove $((left + 250)) $((Y + 62)) mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 1
expect "the save dialog's slot list" "$(brightness 120 150 300 200)" 180 255
click 188 201
click 578 357
xdotool type --delay 60 "first night"
sleep 0.5
click 527 422
sleep 1.5
grep -q "first night" "$settings/save/save03.dat" 2>/dev/null || fail "the dialog's save made no slot 3 with its comment"
echo "play_xvfb: saved through the dialog into slot 3 with its comment"
expect "story again" "$(brightness 0 400 800 200)" 15 255

# Held over a few frames: the game samples the keyboard once per frame.
xdotool keydown F12
sleep 0.3
xdotool keyup F12
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after F12"
wait "$pid" || fail "exit code $?"
[ -f "$settings/velm.ini" ] || fail "no velm.ini written"
grep -q '^FullScreen=0' "$settings/velm.ini" || fail "velm.ini does not keep the window"
echo "play_xvfb: ended, settings kept"
