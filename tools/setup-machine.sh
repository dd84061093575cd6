#!/usr/bin/env bash
# Brings a Debian bookworm machine, run as root, to the state the build and
# the tests need: the i686 MinGW-w64 cross compiler, Wine (32 and 64 bit),
# a fast qemu-user registered for i386 ELF (these machines cannot run 32-bit
# x86 code natively, and Wine's 32-bit loader is such code), clang with
# libFuzzer and the sanitizers, GoogleTest's sources, and a Wine prefix of
# the project's own inside the build tree.
#
# Idempotent: each step checks first whether it is done, so a run on a
# ready machine takes a few seconds.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
prefix=${WINEPREFIX:-$here/build/wineprefix}

log() { printf 'setup: %s\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" != 0 ]; then
        log "needs root: $*"
        exit 1
    fi
}

# --- packages --------------------------------------------------------------

packages=(
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
    mingw-w64-i686-dev
    wine wine32:i386 wine64
    cmake make g++ clang libclang-rt-14-dev googletest
    nodejs npm file procps
)
backports=/etc/apt/sources.list.d/bookworm-backports.sources

installed() {
    dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'
}

# Bookworm's own qemu (7.2) takes about a minute to start a Wine process;
# the 10.x build from bookworm-backports about 0.3 s.
qemu_is_fast() {
    local v
    v=$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null) || return 1
    [ -n "$v" ] && dpkg --compare-versions "$v" ge 1:10
}

packages_ready() {
    dpkg --print-foreign-architectures | grep -qx i386 || return 1
    local p
    for p in "${packages[@]}"; do
        # node and npm may come from elsewhere than Debian
        case $p in nodejs) command -v node >/dev/null && continue ;; npm) command -v npm >/dev/null && continue ;; esac
        installed "$p" || return 1
    done
    qemu_is_fast
}

install_packages() {
    as_root "installing packages"
    export DEBIAN_FRONTEND=noninteractive
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        log "adding the i386 architecture"
        dpkg --add-architecture i386
    fi
    if [ ! -f "$backports" ]; then
        log "adding bookworm-backports to apt's sources"
        cat >"$backports" <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    fi
    log "apt-get update"
    apt-get update -qq
    local wanted=() p
    for p in "${packages[@]}"; do
        case $p in nodejs) command -v node >/dev/null && continue ;; npm) command -v npm >/dev/null && continue ;; esac
        wanted+=("$p")
    done
    log "installing packages"
    apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
    if ! qemu_is_fast; then
        log "installing qemu-user-static 10.x from bookworm-backports"
        apt-get install -y -qq --no-install-recommends -t bookworm-backports qemu-user-static >/dev/null
    fi
}

# --- binfmt_misc -----------------------------------------------------------

binfmt=/proc/sys/fs/binfmt_misc
qemu=/usr/bin/qemu-i386-static
entry=$binfmt/qemu-i386
# what the entry was made for; flag F opens the interpreter when the entry is
# registered, so after an upgrade of qemu the kernel keeps running the old
# binary until the entry is made again
stamp=/var/lib/launcher-setup/qemu-i386.registered

qemu_identity() { stat -L -c '%d:%i:%Y:%s' "$qemu"; }

binfmt_ready() {
    [ -f "$entry" ] || return 1
    grep -qx enabled "$entry" || return 1
    grep -qx "interpreter $qemu" "$entry" || return 1
    grep -q '^flags: .*F' "$entry" || return 1
    [ "$(cat "$stamp" 2>/dev/null)" = "$(qemu_identity)" ]
}

register_binfmt() {
    as_root "registering qemu for i386 ELF in binfmt_misc"
    if [ ! -e "$binfmt/register" ]; then
        log "mounting binfmt_misc"
        mount -t binfmt_misc binfmt_misc "$binfmt"
    fi
    local e
    for e in "$binfmt"/*; do
        case ${e##*/} in register | status) continue ;; esac
        # any other entry that claims i386 ELF would take the programs first
        if [ "$e" = "$entry" ] || grep -q '^magic 7f454c4601010100000000000000000002000300' "$e"; then
            log "removing binfmt entry ${e##*/}"
            echo -1 >"$e"
        fi
    done
    log "registering $qemu"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' >"$binfmt/register"
    mkdir -p "${stamp%/*}"
    qemu_identity >"$stamp"
}

# --- the project's Wine prefix ----------------------------------------------

prefix_ready() { [ -f "$prefix/system.reg" ] && [ -d "$prefix/drive_c/windows/system32" ]; }

make_prefix() {
    log "creating the Wine prefix $prefix (about 25 s)"
    mkdir -p "$prefix"
    # wineboot leaves a wineserver behind; it must not hold our descriptors
    WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml=" \
        LANG=C.UTF-8 LC_ALL=C.UTF-8 wineboot -i </dev/null >"$prefix.log" 2>&1
    WINEPREFIX=$prefix wineserver -w </dev/null >>"$prefix.log" 2>&1
    prefix_ready || { log "wineboot failed; see $prefix.log"; exit 1; }
}

packages_ready || install_packages
binfmt_ready || register_binfmt
prefix_ready || make_prefix
