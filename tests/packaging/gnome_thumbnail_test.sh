#!/bin/sh
# GNOME's own thumbnail factory draws pictures of PostScript and EPS files
# with the installed thumbnailer entry, inside its bubblewrap sandbox (a
# private /tmp, no network, only /usr to see, a system-call filter of its
# own): the installation goes to a fresh prefix under /usr/local, the only
# place outside /usr/share the sandbox shows, and goes again afterwards.
# Skipped (77) where the factory, a working bubblewrap or a writable
# /usr/local is missing.
# Usage: gnome_thumbnail_test.sh CMAKE BUILD_DIR CONFIG
set -eu
cmake=$1 build=$2 config=$3
here=$(dirname "$0")
if ! command -v bwrap >/dev/null ||
    ! /usr/bin/python3 -c 'import gi; gi.require_version("GnomeDesktop", "3.0")' 2>/dev/null; then
    echo "SKIP: no bubblewrap or no GnomeDesktop typelib"
    exit 77
fi
# Where bubblewrap cannot make a sandbox (inside a chroot whose root is no
# mount point), the factory draws no picture with any thumbnailer.
if ! err=$(bwrap --ro-bind / / /bin/true 2>&1); then
    echo "SKIP: bubblewrap cannot make a sandbox here: $err"
    exit 77
fi
mkdir -p /usr/local/share 2>/dev/null || true
prefix=$(mktemp -d /usr/local/share/pagora-factory-test.XXXXXX 2>/dev/null) ||
    { echo "SKIP: /usr/local/share is not writable"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$prefix" "$tmp"' EXIT
chmod 755 "$prefix"
"$cmake" --install "$build" --config "$config" --prefix "$prefix" >"$tmp/log" 2>&1 ||
    { cat "$tmp/log"; echo "FAIL: cmake --install"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A figure whose box lies away from the origin, filled: dark to its edges.
printf '%%!PS-Adobe-3.0 EPSF-3.0\n%%%%BoundingBox: 100 50 300 150\n100 50 200 100 rectfill\n' \
    >"$tmp/figure.eps"
# An A4 page that sets its size, its upper half black, and a second page
# that never ends.
printf '%%!PS\n<< /PageSize [595 842] >> setpagedevice\n0 421 595 421 rectfill showpage\n{ } loop\n' \
    >"$tmp/document.ps"

# The factory finds the entry in the data folders; the cache it writes goes
# to this test's own. A build with the sanitizers cannot look for leaks in
# there: the factory's filter refuses the ptrace that stops the threads.
run() {
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 HOME=$tmp XDG_CACHE_HOME=$tmp/cache XDG_DATA_HOME=$tmp/data \
        XDG_DATA_DIRS=$prefix/share:/usr/share /usr/bin/python3 "$here/gnome_factory.py" "$@" \
        2>"$tmp/factory.log"
}
out=$(run "$tmp/figure.eps" normal image/x-eps) || true
case $out in
"128x64 upper 1.00 lower 1.00") ;;
*) fail "figure, normal size: $out $(cat "$tmp/factory.log")" ;;
esac
out=$(run "$tmp/document.ps" large application/postscript) || true
case $out in
"181x256 upper 1.00 lower 0.00") ;;
*) fail "document, large size: $out $(cat "$tmp/factory.log")" ;;
esac
# The factory removes its folder and says so when the thumbnailer left
# anything in it.
! grep -i "left files" "$tmp/factory.log" || fail "the thumbnailer left files in the factory's folder"

[ "$failures" -eq 0 ] || exit 1
echo "GNOME's thumbnail factory drew both pictures with the entry installed under $prefix"
