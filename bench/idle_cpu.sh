#!/bin/sh
# The CPU share of the velm program standing at its empty screen under Xvfb with no input:
# the process's CPU time (user and system, every thread) over a few seconds, as a percentage
# of one core, once with SDL's default renderer and once with the software renderer; then,
# for comparison, with the mouse moving over the window (xdotool), when every frame is shown.
#   bench/idle_cpu.sh [SECONDS] [VELM]    (defaults: 5, build/release/game/velm)
set -eu

seconds=${1:-5}
velm=$(realpath "${2:-build/release/game/velm}")
[ -x "$velm" ] || { echo "no program at $velm (build first)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

scratch=$(mktemp -d /tmp/velm_idle_XXXXXX)
trap 'rm -rf "$scratch"' EXIT
ticks=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks (fields 14 and 15 of its stat line, counted
# after the command name, which may hold blanks).
cpu_ticks() {
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# measure RENDERER [moving]
measure() {
    renderer=$1
    moving=${2:-}
    pidfile="$scratch/pid.$renderer$moving"
    # A home and runtime folder of its own: its own ini file and single-instance lock.
    home="$scratch/home.$renderer$moving" run="$scratch/run.$renderer$moving"
    mkdir -p "$home" "$run"
    chmod 700 "$run"
    # The mover ends by itself when the X server goes.
    mover='while xdotool mousemove 300 300 && sleep 0.05 && xdotool mousemove 500 400 && sleep 0.05; do :; done'
    [ -n "$moving" ] || mover=:
    HOME="$home" XDG_RUNTIME_DIR="$run" VELM_HEADLESS=0 \
        SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=${renderer#default} \
        xvfb-run -a -s "-screen 0 1024x768x24" \
        sh -c 'echo $$ > "$1"; (sleep 1; eval "$3") >/dev/null 2>&1 & exec "$2"' sh "$pidfile" "$velm" "$mover" \
        >"$scratch/log.$renderer" 2>&1 &
    runner=$!
    # Let the window open and settle before counting.
    sleep 2
    pid=$(cat "$pidfile" 2>/dev/null || true)
    if [ -z "$pid" ] || [ ! -d "/proc/$pid" ]; then
        echo "velm did not start ($renderer renderer):" >&2
        cat "$scratch/log.$renderer" >&2
        exit 1
    fi
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    # Not TERM: the game answers that with its quit question, a box drawn every frame.
    kill -KILL "$pid"
    wait "$runner" || true
    label="idle window"
    [ -z "$moving" ] || label="mouse moving"
    awk -v d=$((after - before)) -v hz="$ticks" -v s="$seconds" -v r="$renderer" -v l="$label" \
        'BEGIN { printf "%s, %s renderer: %.1f%% of one core over %d s\n", l, r, 100 * d / hz / s, s }'
}

measure default
measure software
measure default moving
measure software moving
