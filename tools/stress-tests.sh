#!/bin/sh
# Runs the whole suite N times (default 10) on a busy machine: as many busy
# loops as there are cores run beside ctest -j<cores>. Prints every test that
# failed in any run, with how often, and exits non-zero if any did.
#
#   sh tools/stress-tests.sh [N] [--sanitize]
#
# --sanitize runs the build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan, as tools/test.sh makes it) instead of the plain one (build).
set -eu
cd "$(dirname "$0")/.."
runs="${1:-10}"
sanitize="${2:-}"
sh tools/deps.sh
jobs="$(nproc 2>/dev/null || sysctl -n hw.ncpu)"

if [ "$sanitize" = --sanitize ]; then
    build=build-asan
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPAGORA_WERROR=ON -DPAGORA_SANITIZE=ON >/dev/null
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tools/lsan.supp:print_suppressions=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
else
    build=build
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGORA_WERROR=ON >/dev/null
fi
cmake --build "$build" -j "$jobs"

logs="$(mktemp -d)"
busy=""
stop_busy() {
    for pid in $busy; do kill "$pid" 2>/dev/null || true; done
}
trap 'stop_busy; rm -rf "$logs"' EXIT
trap 'exit 130' INT TERM
i=0
while [ "$i" -lt "$jobs" ]; do
    sh -c 'while :; do :; done' &
    busy="$busy $!"
    i=$((i + 1))
done

run=1
started="$(date +%s)"
while [ "$run" -le "$runs" ]; do
    begun="$(date +%s)"
    if ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$logs/run-$run.log" 2>&1; then
        verdict=passed
    else
        verdict=FAILED
        # ctest's closing list: "<tab>  12 - Suite.Name (Failed)"
        sed -n '/^The following tests FAILED:/,$p' "$logs/run-$run.log" |
            sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' >>"$logs/failed"
        mkdir -p "$build/stress"
        cp "$logs/run-$run.log" "$build/stress/run-$run.log"
    fi
    echo "run $run of $runs: $verdict in $(($(date +%s) - begun)) s"
    run=$((run + 1))
done
echo "$runs runs with $jobs busy loops beside ctest -j$jobs took $(($(date +%s) - started)) s"

if [ -s "$logs/failed" ]; then
    echo "Tests that failed (times, name); the logs are in $build/stress/:"
    sort "$logs/failed" | uniq -c | sort -rn
    exit 1
fi
echo "No test failed."
