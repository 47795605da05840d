#!/usr/bin/env bash
# The file readers' fuzzing: installs clang-16 with its runtime libraries and llvm-16 (its
# symbolizer) -- Debian 12's clang 14 cannot compile the tree --, builds the libFuzzer targets in
# build-fuzz (-DZK_FUZZ=ON: everything with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs them.
#
#   tools/fuzz.sh                      builds, then runs every target over 1000000 inputs
#   tools/fuzz.sh flt lfg              the same for the named targets only
#   ZK_FUZZ_RUNS=100000 tools/fuzz.sh  another number of inputs
#   ZK_FUZZ_JOBS=3 tools/fuzz.sh       targets run side by side (default 1)
#   ZK_FUZZ_FLAGS='-fork=8 -entropic_scale_per_exec_time=1' tools/fuzz.sh lfg
#                                      more libFuzzer flags: here 8 worker processes, and inputs that
#                                      run fast mutated more often (lfg's vessel grids make some
#                                      inputs take seconds, which otherwise slow the whole run down)
#   tools/fuzz.sh --seeds              writes the seeds anew into tests/fuzz/seeds (ordinary build)
#
# Targets: flt vfg lfg zkd zkp cfg cfgq clb alr nag crg (tests/fuzz/FuzzReaders.h). Each starts from
# its seeds and its stored regression inputs (cfgq, the configuration restored into the windows the
# input before left, shares those of cfg); the corpus it grows stays in build-fuzz/corpus/<target>.
# An input that crashes is written to build-fuzz/crash/<target>/; once the fault is mended, keep it
# in tests/fuzz/regress/<target>/, where test_fuzzreplay replays it in every build. Every path given
# to libFuzzer here is absolute: the cfg and cfgq harnesses change the working folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FUZZ_BUILD="$ROOT/build-fuzz"
ALL=(flt vfg lfg zkd zkp cfg cfgq clb alr nag crg)

if [ "${1:-}" = "--seeds" ]; then
    source "$ROOT/tools/setup.sh"
    configure
    cmake --build "$ROOT/build" --target fuzz_seeds
    QT_QPA_PLATFORM=offscreen "$ROOT/build/bin/fuzz_seeds" "$ROOT/tests/fuzz/seeds"
    exit 0
fi

# The ordinary build's packages, the fuzzing build's clang and the ccache settings; configure makes
# the fuzzing build folder.
source "$ROOT/tools/setup.sh"
install_packages "${FUZZ_PACKAGES[@]}"
if [ ! -f "$FUZZ_BUILD/build.ninja" ]; then
    BUILD="$FUZZ_BUILD"
    configure -DZK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_BUILD_TESTS=OFF -DZK_BUILD_BENCH=OFF
fi
targets=("$@")
((${#targets[@]})) || targets=("${ALL[@]}")
cmake --build "$FUZZ_BUILD" --target "${targets[@]/#/fuzz_}"

RUNS="${ZK_FUZZ_RUNS:-1000000}"
export QT_QPA_PLATFORM=offscreen
# llvm-16 brings the symbolizer that names the frames of a report.
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:malloc_context_size=2:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
run_one() {
    local t=$1 f=${1%q}
    mkdir -p "$FUZZ_BUILD/corpus/$t" "$FUZZ_BUILD/crash/$t"
    local inputs=("$FUZZ_BUILD/corpus/$t" "$ROOT/tests/fuzz/seeds/$f")
    [ -d "$ROOT/tests/fuzz/regress/$f" ] && inputs+=("$ROOT/tests/fuzz/regress/$f")
    # -rss_limit_mb: an input that makes a reader take more than 2 GB counts as a fault.
    # ZK_FUZZ_FLAGS is split into words on purpose: it holds several flags.
    # shellcheck disable=SC2086
    "$FUZZ_BUILD/bin/fuzz_$t" -runs="$RUNS" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=25 -detect_leaks=0 \
        -max_len=65536 -print_final_stats=1 ${ZK_FUZZ_FLAGS:-} -artifact_prefix="$FUZZ_BUILD/crash/$t/" "${inputs[@]}" \
        > "$FUZZ_BUILD/fuzz_$t.log" 2>&1
    local rc=$?
    # One process prints its count as a stat line; -fork prints it as "INFO: fuzzed for N iterations".
    echo "fuzz_$t: exit $rc, $(grep -E '^stat::number_of_executed_units|^INFO: fuzzed for' "$FUZZ_BUILD/fuzz_$t.log" | tail -1)"
    return $rc
}
export -f run_one
export FUZZ_BUILD ROOT RUNS ZK_FUZZ_FLAGS
status=0
printf '%s\n' "${targets[@]}" | xargs -P "${ZK_FUZZ_JOBS:-1}" -I{} bash -c 'run_one {}' || status=1
exit $status
