#!/usr/bin/env bash
# Runs every benchmark with its reference in the same process, the repetitions of all the cases of a
# program interleaved at random (so that a change of the machine's load falls on a figure and its
# reference alike), and prints one table: each figure's median rate over the repetitions, its
# spread (lowest to highest, in % of the median), its reference's median, the ratio of the medians
# with the spread of the per-repetition ratios, and the goal. A figure marked "paired" comes from a
# benchmark that alternates the two cases within each repetition: its ratio is the median of the
# ratios taken in the repetitions. The machine's load is printed before and after.
#
#   bench/run.sh                      every program, 5 repetitions
#   REPS=9 bench/run.sh               more repetitions
#   BENCH_DIR=build-x/bin bench/run.sh
#   bench/run.sh location exports     only bench_location and bench_exports
#   bench/run.sh location3d           the 3-D location window while measuring, and the opening of a
#                                     3-D picture (drawn with GL under xvfb-run; its table is printed
#                                     as the program gives it)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${BENCH_DIR:-$ROOT/build/bin}"
REPS="${REPS:-5}"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
export QT_QPA_PLATFORM=offscreen

programs=(location location_vessels loaders filterpass filterview windows exports acqroad)
if (($#)); then programs=("$@"); fi

echo "load before: $(uptime)"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores; repetitions: $REPS"
for p in "${programs[@]}"; do
    exe="$BIN/bench_$p"
    if [ ! -x "$exe" ]; then
        echo "missing: $exe (build it first)" >&2
        exit 1
    fi
    echo "running bench_$p ..." >&2
    run=("$exe")
    [ "$p" = location3d ] && run=(env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" "$exe")
    "${run[@]}" --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
        --benchmark_out="$OUT/$p.json" --benchmark_out_format=json >"$OUT/$p.log" 2>&1 ||
        { echo "bench_$p failed:" >&2; tail -20 "$OUT/$p.log" >&2; exit 1; }
done
echo "load after:  $(uptime)"
python3 "$ROOT/bench/summary.py" "$OUT"
# The 3-D window's figures are CPU time and counters per block, not rates: its own table.
if [ -f "$OUT/location3d.log" ]; then
    echo
    echo "bench_location3d (medians of $REPS repetitions; BM_Measure*: CPU time per block, counters per block or event;"
    echo "BM_OpenPicture*: wall-clock time per opening):"
    grep -E "^(-|Benchmark|BM_.*_median)" "$OUT/location3d.log"
fi
