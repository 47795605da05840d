#!/usr/bin/env bash
# What the idle program costs: starts the program (under its own Xvfb, in a scratch folder) once
# with the default simulated board and once without devices (ZK_SIM_SCENARIO=none), answers the
# start-up message boxes (no configuration file yet; work off-line) with Enter through xdotool,
# lets it settle, then
# reads its CPU time (utime + stime of /proc/<pid>/stat) and its wake-ups (voluntary and
# non-voluntary context switches summed over its threads) at the start and the end of a window of
# N seconds. Prints both and their ratio.
#
#   tools/idle_cost.sh [seconds=20] [settle=4]     (ZK_BUILD_DIR selects the build, default build/)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZK_BUILD_DIR:-$ROOT/build}"
PROGRAM="$BUILD/bin/zelkor"
SECONDS_WINDOW="${1:-20}"
SETTLE="${2:-4}"
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build it first)"; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool"; exit 1; }
TICKS=$(getconf CLK_TCK)

# Prints "cpu_ticks switches threads" of a process.
sample() {
    local pid=$1 cpu sw=0 n=0 t
    cpu=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    for t in /proc/"$pid"/task/*; do
        [ -r "$t/status" ] || continue
        sw=$((sw + $(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status")))
        n=$((n + 1))
    done
    echo "$cpu $sw $n"
}

# Prints "tid name switches" for every thread of a process.
threads() {
    local pid=$1 t
    for t in /proc/"$pid"/task/*; do
        [ -r "$t/status" ] || continue
        echo "$(basename "$t") $(tr ' ' '_' <"$t/comm") $(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status")"
    done | sort
}

# Runs the program with the given scenario; prints "cpu_ms switches_per_s threads". With
# ZK_IDLE_THREADS set, the wake-ups of every thread go to stderr.
measure() {
    local scenario=$1 dir pid a b ta tb
    dir=$(mktemp -d)
    local display=":$((90 + RANDOM % 400))"
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    sleep 1
    (cd "$dir" && HOME="$dir" XDG_CONFIG_HOME="$dir" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        ZK_SIM_SCENARIO="$scenario" exec "$PROGRAM" >/dev/null 2>&1) &
    pid=$!
    local i
    for i in 1 2 3; do
        sleep 2
        DISPLAY="$display" xdotool key Return 2>/dev/null || true
    done
    sleep "$SETTLE"
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; rm -rf "$dir"; return 1; }
    ta=$(threads "$pid")
    a=$(sample "$pid")
    sleep "$SECONDS_WINDOW"
    b=$(sample "$pid")
    tb=$(threads "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
    if [ -n "${ZK_IDLE_THREADS:-}" ]; then
        echo "wake-ups per thread (${scenario:-default board}):" >&2
        join -a 2 -e 0 -o 0,2.2,1.3,2.3 <(echo "$ta") <(echo "$tb") | awk -v t="$SECONDS_WINDOW" '{ printf "  %-8s %-18s %8.1f / s\n", $1, $2, ($4 - $3) / t }' >&2
    fi
    read -r c0 _ _ <<<"$a"
    read -r c1 _ n1 <<<"$b"
    # Wake-ups: per thread, the switches in the window (a thread started in it counts whole; one
    # that ended in it is gone with its counters: worker threads end only after work).
    local switches
    switches=$(join -a 2 -e 0 -o 0,1.3,2.3 <(echo "$ta" | awk '{ print $1, $2, $3 }') \
        <(echo "$tb" | awk '{ print $1, $2, $3 }') | awk '{ s += $3 - $2 } END { print s + 0 }')
    echo "$(( (c1 - c0) * 1000 / TICKS )) $(awk -v d="$switches" -v t="$SECONDS_WINDOW" 'BEGIN { printf "%.1f", d / t }') $n1"
}

read -r board_cpu board_sw board_n <<<"$(measure "${ZK_IDLE_SCENARIO:-}")"
read -r none_cpu none_sw none_n <<<"$(measure none)"
printf '%-28s %12s %14s %8s\n' "idle over ${SECONDS_WINDOW} s" "CPU ms" "wake-ups / s" threads
printf '%-28s %12s %14s %8s\n' "default simulated board" "$board_cpu" "$board_sw" "$board_n"
printf '%-28s %12s %14s %8s\n' "no devices" "$none_cpu" "$none_sw" "$none_n"
awk -v a="$board_cpu" -v b="$none_cpu" -v c="$board_sw" -v d="$none_sw" 'BEGIN {
    printf "ratio board / none: CPU %s, wake-ups %s\n",
        (b > 0 ? sprintf("%.2f", a / b) : "n/a"), (d > 0 ? sprintf("%.2f", c / d) : "n/a") }'
