#!/bin/sh
# The CPU share of the velm program waiting at the end of the demo's first page under Xvfb:
# the logo and the title are clicked through with xdotool, the page is typed out, and then
# the process's CPU time (every thread) over a few seconds is printed as a share of one
# core, beside the goal (a few percent: the frame pacing sleeps while nothing changes but
# the blinking page cursor).
#   bench/page_cpu.sh [SECONDS] [VELM] [DATA]
#   (defaults: 5, build/release/game/velm, build/release/data)
set -eu

seconds=${1:-5}
velm=$(realpath "${2:-build/release/game/velm}")
data=$(realpath "${3:-build/release/data}")
[ -x "$velm" ] || { echo "no program at $velm (build first)" >&2; exit 1; }
[ -f "$data/system.dpk" ] || { echo "no demo data in $data (./run.sh play builds it)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

scratch=$(mktemp -d /tmp/velm_page_cpu_XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/game" "$scratch/home/Documents" "$scratch/run"
chmod 700 "$scratch/run"
cp "$velm" "$scratch/game/velm"
ln -s "$data" "$scratch/data"

# Inside the X server: start the game, click to the first page's end, measure, print.
cat >"$scratch/inside.sh" <<'EOF'
set -eu
scratch=$1 seconds=$2
HOME="$scratch/home" XDG_DOCUMENTS_DIR="$scratch/home/Documents" XDG_RUNTIME_DIR="$scratch/run" \
    "$scratch/game/velm" -W >"$scratch/log" 2>&1 &
pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((Y + HEIGHT - 600))
click() {
    xdotool mousemove $((X + $1)) $((top + $2)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.3
}
sleep 1
click 400 300; click 400 300; click 400 300
sleep 1
click 644 360
# The first page types out; its end waits.
sleep 6
ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
kill -KILL "$pid"
awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "waiting at a page end: %.1f%% of one core over %d s (goal: a few percent)\n", 100 * d / hz / s, s }'
EOF
VELM_HEADLESS=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$scratch/inside.sh" "$scratch" "$seconds"
