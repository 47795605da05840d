#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero on any failure.
# Extra arguments are passed to the CMake configuration (e.g. -DZK_SANITIZE=ON or -DZK_SANITIZE=thread).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"
configure "$@"
start=$(date +%s)
cmake --build "$BUILD"
echo "build took $(( $(date +%s) - start )) s"

JOBS=$(nproc)
cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
status=0
# Every test runs once: a test that can fail on its own is a defect to fix, not to repeat.
ctest --output-on-failure -j "$JOBS" -LE gl --timeout 600 || status=1
if ctest -N -L gl | grep -q "Total Tests: [1-9]"; then
    unset QT_QPA_PLATFORM
    xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -L gl --timeout 600 || status=1
fi
# Benchmarks: a short smoke run, so they keep building and running. Those that draw with GL run
# under an X server, the rest offscreen.
export QT_QPA_PLATFORM=offscreen
for b in "$BUILD"/bin/bench_*; do
    [ -x "$b" ] || continue
    case "$(basename "$b")" in
    bench_location3d) run=(env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" "$b") ;;
    *) run=("$b") ;;
    esac
    "${run[@]}" --benchmark_min_time=0.01 >/dev/null || { echo "benchmark failed: $b"; status=1; }
done
exit $status
