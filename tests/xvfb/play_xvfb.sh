#!/bin/sh
# The velm program in its SDL window under Xvfb, played with xdotool as a player would.
# First without a window manager: the brand logo clicked through, the title, a new game, a
# quick save from the message window's button, Alt+Enter twice at that page end (the full
# screen takes the whole screen, the window comes back, the page stays), a save through
# the menu's dialog with a comment, the end with F12. Then a second start under Debian's
# openbox: its Alt+F4 asks "終了してもよろしいですか？" at the title and at a page end, No
# (N, or Esc held a while) goes on where the game was, full screen works there too, and Yes
# (Y) ends the game with its settings written. Screenshots of the screen (ImageMagick's
# import) are checked at each step: the logo is light, the title dark with a lighter menu
# column, the story shows its message window, the dialog its slot list, the question its
# light box. Places in the dialog are those of the generic dialog view at its default font.
# Run inside xvfb-run:
#   play_xvfb.sh VELM DATA_FOLDER
set -eu

velm=$1
data=$2
scratch=$(mktemp -d /tmp/velm_play_xvfb_XXXXXX)
pid=
wm=
trap 'kill $pid $wm 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/game" "$scratch/home/Documents" "$scratch/run"
chmod 700 "$scratch/run"
ln "$velm" "$scratch/game/velm" 2>/dev/null || cp "$velm" "$scratch/game/velm"
cp -r "$data" "$scratch/data"
settings="$scratch/home/Documents/quorrin/velm_trial"

fail() {
    echo "play_xvfb: $*" >&2
    exit 1
}

# locate: the window's size (WIDTH, HEIGHT) and the menu bar's height above the picture,
# which is the window's lowest 800 x 600. Places are taken inside the window: under a
# window manager xdotool's idea of where the window lies on the screen is off by its frame.
locate() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    menu=$((HEIGHT - 600))
}

# start: the game in its window (-W); sets pid and window.
start() {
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
    sleep 0.5  # a window manager places and frames it
    locate
}

# ended WHAT: the game has ended by itself with exit code 0.
ended() {
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running after $1"
    wait "$pid" || fail "exit code $? after $1"
    pid=
}

# click X Y: a left click at a place of the picture, held over a few frames as a hand
# holds it (the game samples the button once per frame).
click() {
    xdotool mousemove --window "$window" "$1" $(($2 + menu)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.25
}

# grab: the window as it is on screen, into window.png.
grab() {
    import -window "$window" "$scratch/window.png"
}

# brightness X Y W H: the mean brightness (0..255) of a part of the picture on screen.
brightness() {
    grab
    convert "$scratch/window.png" -crop "$3x$4+$1+$(($2 + menu))" +repage -colorspace gray \
        -format '%[fx:int(mean*255)]' info:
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

# shot NAME: the picture as it is on screen, kept as NAME.png.
shot() {
    grab
    convert "$scratch/window.png" -crop "800x600+0+$menu" +repage "$scratch/$1.png"
}

# difference A B: how much two pictures differ, in thousandths (ImageMagick's RMSE).
difference() {
    compare -metric RMSE "$scratch/$1.png" "$scratch/$2.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' |
        awk '{ printf "%d", $1 * 1000 }'
}

# changed A B: the pixels that differ between two pictures (beyond a little noise); a page
# end's blinking cursor is a few hundred, a page of new text tens of thousands.
changed() {
    compare -metric AE -fuzz 15% "$scratch/$1.png" "$scratch/$2.png" null: 2>&1 | awk '{ printf "%d", $1 }'
}

# settle: until the picture stands still (the text has typed out), ten seconds at most.
settle() {
    for _ in $(seq 20); do
        shot settle_a
        sleep 0.5
        shot settle_b
        [ "$(changed settle_a settle_b)" -le 1000 ] && return 0
    done
    fail "the picture never stood still"
}

# press KEYS: keys held over a few frames, as a hand presses them (the game samples the
# keyboard once per frame; the window manager sees them as they come).
press() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
    sleep 0.3
}

# place NAME X Y W H: the window lies there on the screen.
place() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$X $Y $WIDTH $HEIGHT" = "$2 $3 $4 $5" ] || fail "$1: the window is at $X,$Y ${WIDTH}x$HEIGHT, not $2,$3 ${4}x$5"
    echo "play_xvfb: $1 at $X,$Y ${WIDTH}x$HEIGHT"
}

# question NAME, no_question NAME: the close question's light box is over the picture's
# centre, or it is not.
question() {
    expect "$1" "$(brightness 290 255 220 40)" 150 255
}
no_question() {
    expect "$1" "$(brightness 290 255 220 40)" 0 120
}

# full_screen_and_back WHO: Alt+Enter at a page end, twice. The window covers the 1024 x 768
# screen with the whole picture scaled into it (placed by WHO), the window comes back at its
# size, and the page read is still the one shown: the key was the switch's, not also Enter.
full_screen_and_back() {
    wide=$WIDTH high=$HEIGHT
    shot page_before
    press alt+Return
    sleep 1
    place "full screen placed by $1" 0 0 1024 768
    import -window root "$scratch/full.png"
    convert "$scratch/full.png" -resize '800x600!' "$scratch/full_scaled.png"
    expect "the whole picture in full screen (difference)" "$(difference page_before full_scaled)" 0 40
    press alt+Return
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH $HEIGHT" = "$wide $high" ] || fail "back in a window at ${WIDTH}x$HEIGHT, not ${wide}x$high"
    locate
    shot page_after
    expect "the same page after two switches (pixels changed)" "$(changed page_before page_after)" 0 1000
}

start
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
xdotool mousemove --window "$window" 400 $((menu + 200))  # off the buttons, which light up under it
sleep 2.5  # the notice "セーブしました" goes
settle
full_screen_and_back "the game"

# The menu's save dialog: slot 3, a comment typed, saved.
xdotool mousemove --window "$window" 140 10 mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 0.5
xdotool mousemove --window "$window" 250 62 mousedown 1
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

press F12
ended F12
[ -f "$settings/velm.ini" ] || fail "no velm.ini written"
grep -q '^FullScreen=0' "$settings/velm.ini" || fail "velm.ini does not keep the window"
echo "play_xvfb: ended, settings kept"

# Under a window manager. Its close (Alt+F4) asks first: the question's light box over the
# dark title, gone again after No.
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 50); do
    xdotool getactivewindow >/dev/null 2>&1 && break
    kill -0 "$wm" 2>/dev/null || fail "openbox did not start"
    sleep 0.1
done
echo "play_xvfb: openbox runs"
start
click 400 300
click 400 300
await "title under openbox" 20 90 0 0 800 600
no_question "the title before the close"
press alt+F4
sleep 0.5
question "the close question at the title"
press n
no_question "the title after No"
kill -0 "$pid" 2>/dev/null || fail "No ended the game"

# At a page end: No with Esc held goes on with the page as it was (Esc is the question's,
# not also the game's, which would hide the message window).
click 644 360   # はじめから: its first page types out and waits at its end
await "the story's message window under openbox" 15 255 0 400 800 200
settle
shot before_close
press alt+F4
sleep 0.5
question "the close question at a page end"
press Escape
shot after_no
expect "the page after No (pixels changed)" "$(changed before_close after_no)" 0 1000

full_screen_and_back openbox

# Yes ends the game as the menu's 終了 does: the settings and the system data are written.
rm -f "$settings/velm.ini" "$settings/save00.dat"
press alt+F4
sleep 0.5
question "the close question before Yes"
press y
ended "Yes to the close question"
[ -f "$settings/velm.ini" ] || fail "Yes wrote no velm.ini"
[ -f "$settings/save00.dat" ] || fail "Yes wrote no save00.dat"
echo "play_xvfb: Yes ended the game, settings and system data written"
