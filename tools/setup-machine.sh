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

# Every source apt reads, one entry a line: "uris|suites|components|signed-by",
# from both formats (deb822 .sources paragraphs and one-line .list entries).
apt_sources() {
    local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    local f
    for f in "${files[@]}"; do
        [ -f "$f" ] || continue
        case $f in
        *.sources)
            awk 'function flush() {
                     if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "")
                         print uris "|" suites "|" comps "|" signed
                     types = uris = suites = comps = signed = enabled = ""
                 }
                 /^[ \t]*#/ { next }
                 /^[ \t]*$/ { flush(); next }
                 {
                     field = tolower($1); sub(/:$/, "", field)
                     value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                     if (field == "types") types = value
                     else if (field == "uris") uris = value
                     else if (field == "suites") suites = value
                     else if (field == "components") comps = value
                     else if (field == "signed-by") signed = value
                     else if (field == "enabled") enabled = tolower(value)
                 }
                 END { flush() }' "$f"
            ;;
        *)
            awk '$1 == "deb" {
                     signed = ""; i = 2
                     if ($2 ~ /^\[/) {
                         while (i <= NF) {
                             if ($i ~ /^\[?signed-by=/) { signed = $i; sub(/^\[?signed-by=/, "", signed); sub(/\]$/, "", signed) }
                             if ($i ~ /\]$/) { i++; break }
                             i++
                         }
                     }
                     uri = $i; suite = $(i + 1); comps = ""
                     for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
                     print uri "|" suite "|" comps "|" signed
                 }' "$f"
            ;;
        esac
    done
}

backports_configured() {
    apt_sources | awk -F'|' '{ n = split($2, s, " "); for (i = 1; i <= n; i++) if (s[i] == "bookworm-backports") found = 1 }
                             END { exit !found }'
}

# bookworm-backports lives beside bookworm in the same archive: take the
# URIs and the keyring of the machine's own bookworm source, so that a
# machine with a mirror of its own keeps using it.
backports_source() {
    apt_sources | awk -F'|' '
        { n = split($2, s, " "); for (i = 1; i <= n; i++) if (s[i] == "bookworm") { print; exit } }' |
        awk -F'|' 'NF { found = 1
                        print "Types: deb"
                        print "URIs: " $1
                        print "Suites: bookworm-backports"
                        print "Components: main"
                        if ($4 != "") print "Signed-By: " $4 }
                   END { exit !found }'
}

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
    if ! backports_configured; then
        log "adding bookworm-backports to apt's sources, from the machine's own bookworm source"
        local paragraph
        paragraph=$(backports_source) || {
            log "no bookworm source found in apt's configuration to take bookworm-backports from"
            exit 1
        }
        printf '%s\n' "$paragraph" >"$backports"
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
# What the project's own entry was made for. Flag F opens the interpreter
# when the entry is registered, so after an upgrade of qemu the kernel keeps
# running the old binary until the entry is made again.
stamp=/var/lib/launcher-setup/qemu-i386.registered
i386_magic=7f454c4601010100000000000000000002000300

qemu_identity() { stat -L -c '%d:%i:%Y:%s' "$1"; }

# The enabled entries that claim i386 ELF programs.
i386_entries() {
    local e
    for e in "$binfmt"/*; do
        case ${e##*/} in register | status) continue ;; esac
        grep -qx enabled "$e" 2>/dev/null || continue
        grep -q "^magic $i386_magic" "$e" || continue
        printf '%s\n' "$e"
    done
}

interpreter_of() { sed -n 's/^interpreter //p' "$1"; }

qemu_version_ok() {
    local v
    v=$("$1" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9][0-9]*\)\..*/\1/p')
    [ -n "$v" ] && [ "$v" -ge 10 ]
}

# Ready when every enabled entry that can take an i386 program runs a qemu
# of 10 or later, whoever registered it. For the entry this script made, the
# stamp also tells whether qemu changed since (flag F pins the old binary).
binfmt_ready() {
    [ -e "$binfmt/status" ] || return 1
    local e interpreter found=
    while read -r e; do
        [ -n "$e" ] || continue
        interpreter=$(interpreter_of "$e")
        qemu_version_ok "$interpreter" || return 1
        if [ "$e" = "$entry" ] && [ "$interpreter" = "$qemu" ] && [ -f "$stamp" ] &&
            [ "$(cat "$stamp")" != "$(qemu_identity "$qemu")" ]; then
            return 1
        fi
        found=1
    done <<<"$(i386_entries)"
    [ -n "$found" ]
}

register_binfmt() {
    as_root "registering qemu for i386 ELF in binfmt_misc"
    if [ ! -e "$binfmt/register" ]; then
        log "mounting binfmt_misc"
        mount -t binfmt_misc binfmt_misc "$binfmt"
        binfmt_ready && return 0
    fi
    # The kernel tries the newest entry first, so the entry made here takes
    # i386 programs from every older one now; other entries stay. One that
    # runs them through a qemu older than 10 is disabled all the same: which
    # entry is newest can't be read back, so it would leave the next check
    # unable to tell whether the slow qemu runs. The name itself must be free.
    local e
    while read -r e; do
        [ -n "$e" ] || continue
        if [ "$e" = "$entry" ]; then
            log "removing binfmt entry ${e##*/} (made for $(interpreter_of "$e")) to register it again"
            echo -1 >"$e"
        elif ! qemu_version_ok "$(interpreter_of "$e")"; then
            log "disabling binfmt entry ${e##*/}: it would run i386 programs through $(interpreter_of "$e"), older than qemu 10"
            echo 0 >"$e"
        fi
    done <<<"$(i386_entries)"
    [ -e "$entry" ] && echo -1 >"$entry"
    log "registering $qemu"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' >"$binfmt/register"
    mkdir -p "${stamp%/*}"
    qemu_identity "$qemu" >"$stamp"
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
