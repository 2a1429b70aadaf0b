#!/bin/sh
# Pagora --thumbnail against evince-thumbnailer (the thumbnailer GNOME
# installs for PostScript), side by side, round by round, at 256 pixels:
#
# 1. A one-page EPS figure and the first page of a 300-page document with DSC
#    comments: the target is at most 1.0 times evince-thumbnailer's time
#    (median of the per-round ratios).
# 2. The same document without DSC comments, as many programs write them:
#    the target is at most 1.5 times Pagora's own time with them.
# 3. The peak memory of a page 200 inches square (the largest process of the
#    run, Ghostscript included).
#
#   sh bench/thumbnail_bench.sh PAGORA ROUNDS
set -eu
pagora=$1
rounds=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/pagora-thumbnail-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

now() { date +%s.%N; }
# Seconds a command takes; a command that draws no picture makes the bench fail.
seconds() {
    rm -f "$work/out.png"
    start=$(now)
    "$@" >/dev/null 2>&1 || { echo "FAILED: $*" >&2; exit 1; }
    end=$(now)
    [ -s "$work/out.png" ] || { echo "FAILED: no picture from $*" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "met" : "MISSED") }'; }
# The peak resident size in MiB of the largest process a command ran.
peak() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print("%.1f" % (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))' "$@"
}

ours() { "$pagora" --thumbnail "$1" "$work/out.png" 256; }
theirs() { evince-thumbnailer -s 256 "$1" "$work/out.png"; }
have_theirs=false
command -v evince-thumbnailer >/dev/null 2>&1 && have_theirs=true

# A page of text and a grey disc, as a page of a long document holds.
page() {
    echo "/Times-Roman 24 selectfont 72 700 moveto (Page $1 of the document) show"
    echo "/Helvetica 10 selectfont"
    i=0
    while [ "$i" -lt 40 ]; do
        echo "72 $((650 - 12 * i)) moveto (Line $i of a page with text, as a long document has it.) show"
        i=$((i + 1))
    done
    echo "newpath 300 300 100 0 360 arc 0.5 setgray fill 0 setgray showpage"
}
document() { # PAGES with|without
    if [ "$2" = with ]; then
        printf '%%!PS-Adobe-3.0\n%%%%Pages: %s\n%%%%DocumentMedia: A4 595 842 0 () ()\n%%%%EndComments\n' "$1"
    else
        echo "%!PS"
    fi
    echo "<< /PageSize [595 842] >> setpagedevice"
    n=1
    while [ "$n" -le "$1" ]; do
        [ "$2" = with ] && echo "%%Page: $n $n"
        page "$n"
        n=$((n + 1))
    done
    [ "$2" = with ] && echo "%%EOF"
    return 0
}
{
    printf '%%!PS-Adobe-3.0 EPSF-3.0\n%%%%BoundingBox: 100 50 400 250\n'
    echo "/Helvetica-Bold 36 selectfont 120 180 moveto (A figure) show"
    echo "newpath 300 120 60 0 360 arc 0.2 0.4 0.8 setrgbcolor fill"
    echo "newpath 110 60 moveto 390 240 lineto 0 setgray 3 setlinewidth stroke"
} >"$work/figure.eps"
document 300 with >"$work/with-dsc.ps"
document 300 without >"$work/without-dsc.ps"
printf '%%!PS\n<< /PageSize [14400 14400] >> setpagedevice\n0 7200 14400 7200 rectfill\n/Times-Roman 1000 selectfont 1000 1000 moveto (Huge) show showpage\n' \
    >"$work/200-inch.ps"

echo "$rounds rounds, 256 pixels; seconds are medians"
printf '%-22s %10s %10s %8s\n' file Pagora evince ratio
for name in figure.eps with-dsc.ps without-dsc.ps; do
    ours_all="" theirs_all="" ratios=""
    round=0
    while [ "$round" -lt "$rounds" ]; do
        a=$(seconds ours "$work/$name")
        ours_all="$ours_all $a"
        if $have_theirs; then
            b=$(seconds theirs "$work/$name")
            theirs_all="$theirs_all $b"
            ratios="$ratios $(ratio "$a" "$b")"
        fi
        round=$((round + 1))
    done
    o=$(echo "$ours_all" | median)
    t=- r=-
    if $have_theirs; then
        t=$(echo "$theirs_all" | median)
        r=$(echo "$ratios" | median)
    fi
    printf '%-22s %10s %10s %8s\n' "$name" "$o" "$t" "$r"
    eval "ours_$(echo "$name" | tr -c 'a-z\n' '_')=$o"
    eval "ratio_$(echo "$name" | tr -c 'a-z\n' '_')=$r"
done
if $have_theirs; then
    echo "TARGET thumbnail of a one-page EPS: $ratio_figure_eps of evince-thumbnailer's time" \
        "(target <= 1.0): $(verdict "$ratio_figure_eps" 1.0)"
    echo "TARGET thumbnail of page 1 of 300 with DSC comments: $ratio_with_dsc_ps of" \
        "evince-thumbnailer's time (target <= 1.0): $(verdict "$ratio_with_dsc_ps" 1.0)"
    echo "FIGURE thumbnail of page 1 of 300 without DSC comments: $ratio_without_dsc_ps of" \
        "evince-thumbnailer's time"
else
    echo "TARGET thumbnail against evince-thumbnailer: not measured (not installed)"
fi
own=$(ratio "$ours_without_dsc_ps" "$ours_with_dsc_ps")
echo "TARGET thumbnail of page 1 of 300 without DSC comments: $own of Pagora's time with" \
    "them (target <= 1.5): $(verdict "$own" 1.5)"
mib=$(peak "$pagora" --thumbnail "$work/200-inch.ps" "$work/out.png" 256)
line="FIGURE thumbnail of a 200-inch page: peak memory $mib MiB"
if $have_theirs; then
    line="$line (evince-thumbnailer: $(peak evince-thumbnailer -s 256 "$work/200-inch.ps" "$work/out.png") MiB)"
fi
echo "$line"
