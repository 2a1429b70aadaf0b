#!/bin/sh
# Runs one test program in surroundings of its own: a temporary folder, a
# home, a runtime folder, settings and a font cache that no other test sees,
# all gone when it ends. ctest runs tests side by side; none of them then
# writes where another reads.
#
#   sh own-surroundings.sh PROGRAM [ARGUMENT...]
set -u
base="${TMPDIR:-/tmp}"
own="$(mktemp -d "$base/pagora-test-XXXXXX")" || exit 1
cleanup() {
    # What a test left unreadable or unwritable goes too.
    chmod -R u+rwX "$own" 2>/dev/null
    rm -rf "$own"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# As on a desktop: the temporary folder is everybody's, with the sticky bit
# (tests hand folders in it to a second user), the runtime folder the user's
# alone.
chmod 755 "$own"
mkdir "$own/tmp" "$own/home" "$own/runtime" "$own/cache" "$own/config" "$own/data" || exit 1
chmod 1777 "$own/tmp"
chmod 700 "$own/runtime"
export TMPDIR="$own/tmp"
export HOME="$own/home"
export XDG_RUNTIME_DIR="$own/runtime"
export XDG_CACHE_HOME="$own/cache"
export XDG_CONFIG_HOME="$own/config"
export XDG_DATA_HOME="$own/data"

# fontconfig writes the caches of the folders it reads into the first cache
# folder it may write to, for root the system's own (/var/cache/fontconfig):
# this one comes first, and the system's configuration follows unchanged.
# A test that sets FONTCONFIG_FILE itself keeps its own.
if [ -z "${FONTCONFIG_FILE:-}" ] && [ -f /etc/fonts/fonts.conf ]; then
    cat >"$own/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$own/cache/fontconfig</cachedir>
  <include>/etc/fonts/fonts.conf</include>
</fontconfig>
EOF
    export FONTCONFIG_FILE="$own/fonts.conf"
fi

"$@"
