#!/bin/sh
# Watched folders where teams keep them:
#
# 1. Two watchers on one folder, as two machines that share it: FLOOD small
#    files (default 1,000, copies of FILE.ps) moved into W/In at once, until
#    the last PDF is in W/Out. Every file must be converted exactly once; the
#    two together, each with half the cores' jobs, against a loop of ps2pdf
#    over the same files: the target is a speed-up of at least 0.85 k on k
#    cores, and no "failed" line at all.
# 2. A poll pass over an In of 10,000 entries (hidden files, which a watcher
#    leaves where they are): the CPU time of one pass, from a watcher reading
#    In again every second for 10 s.
# 3. Idle with polling on (--poll 5, as on a share): the CPU time in 10 s
#    with nothing arriving (target at most 1 clock tick).
#
#   sh bench/watch_share_bench.sh PAGORA FILE.ps
#   PAGORA_BENCH_FLOOD=N     files in the flood (default 1000)
set -eu
pagora=$1
small=$2
flood=${PAGORA_BENCH_FLOOD:-1000}

work=$(mktemp -d "${TMPDIR:-/tmp}/pagora-share-bench.XXXXXX")
watchers=""
stop_watchers() {
    for pid in $watchers; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in $watchers; do wait "$pid" 2>/dev/null || true; done
    watchers=""
}
trap 'stop_watchers; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", b - a }'; }
cputime() {
    if [ -r "/proc/$1/stat" ]; then
        sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
    else
        ps -o cputime= -p "$1" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }'
    fi
}
# Starts a watcher on W=$1 with options; its lines go to $1.<n>.lines.
start_watcher() {
    folder=$1
    shift
    mkdir -p "$folder"
    n=$(($(echo "$watchers" | wc -w) + 1))
    "$pagora" --watch "$folder" "$@" >"$folder.$n.lines" 2>"$folder.$n.errors" &
    watchers="$watchers $!"
    until [ -d "$folder/Errors" ]; do sleep 0.01; done
    last=$!
}
cores=$(nproc 2>/dev/null || sysctl -n hw.ncpu)
k=$((cores < 16 ? cores : 16))
half=$(((k + 1) / 2))

# --- 1. Two watchers on one folder -------------------------------------------
mkdir "$work/flood" "$work/flood-ps2pdf"
i=0
while [ "$i" -lt "$flood" ]; do
    cp "$small" "$work/flood/$(printf 'file%04d' "$i").ps"
    i=$((i + 1))
done
loop_start=$(now)
for file in "$work"/flood/*.ps; do
    ps2pdf "$file" "$work/flood-ps2pdf/$(basename "$file" .ps).pdf"
done
t_loop=$(elapsed "$loop_start" "$(now)")

start_watcher "$work/shared" --jobs "$half"
start_watcher "$work/shared" --jobs "$half"
flood_start=$(now)
mv "$work"/flood/*.ps "$work/shared/In/"
lines() { cat "$work"/shared.*.lines | grep -c -e '^ok' -e '^failed' || true; }
while [ "$(lines)" -lt "$flood" ]; do sleep 0.05; done
t_flood=$(elapsed "$flood_start" "$(now)")
sleep 1
stop_watchers
pdfs=$(find "$work/shared/Out" -name '*.pdf' | wc -l)
failed=$(cat "$work"/shared.*.lines | grep -c '^failed' || true)
twice=$(find "$work/shared/Out" -name '* (2).pdf' | wc -l)
each=$(for f in "$work"/shared.*.lines; do grep -c '^ok' "$f" || true; done | tr '\n' ' ')
speedup=$(awk -v a="$t_loop" -v b="$t_flood" 'BEGIN { printf "%.3f", a / b }')
echo "Two watchers on one folder, $flood files ($(basename "$small")): $t_flood s (settle time" \
    "included), ps2pdf loop $t_loop s, speed-up $speedup with $half jobs each on $cores cores;" \
    "converted by each: $each; PDFs in Out: $pdfs, of them numbered twice: $twice"
met=$(awk -v s="$speedup" -v k="$k" 'BEGIN { print (s >= 0.85 * k) ? "met" : "MISSED" }')
echo "TARGET two watchers: every file once ($pdfs PDFs for $flood files, $twice twice):" \
    "$([ "$pdfs" -eq "$flood" ] && [ "$twice" -eq 0 ] && echo met || echo MISSED)"
echo "TARGET two watchers: speed-up over a ps2pdf loop $speedup (target >= 0.85 * $k): $met"
echo "TARGET two watchers: false failed lines $failed (target 0):" \
    "$([ "$failed" -eq 0 ] && echo met || echo MISSED)"

# --- 2. A poll pass over 10,000 entries --------------------------------------
mkdir -p "$work/many/In"
i=0
while [ "$i" -lt 10000 ]; do
    : >"$work/many/In/.waiting$i.ps"
    i=$((i + 1))
done
start_watcher "$work/many" --poll 1
# The first look at each entry (its lease) is the start's, not a pass's.
sleep 15
before=$(cputime "$last")
sleep 10
after=$(cputime "$last")
stop_watchers
hz=$(getconf CLK_TCK 2>/dev/null || echo 100)
echo "A poll pass over 10,000 entries of In: $(awk -v t=$((after - before)) -v hz="$hz" \
    'BEGIN { printf "%.1f ms", t * 1000 / hz / 10 }') of CPU time a pass (10 passes, $((after - before)) ticks at $hz Hz)"

# --- 3. Idle with polling on --------------------------------------------------
start_watcher "$work/idle" --poll 5
sleep 2
before=$(cputime "$last")
sleep 10
after=$(cputime "$last")
stop_watchers
idle=$((after - before))
echo "TARGET idle watcher polling every 5 s: $idle clock ticks in 10 s (target <= 1):" \
    "$([ "$idle" -le 1 ] && echo met || echo MISSED)"
