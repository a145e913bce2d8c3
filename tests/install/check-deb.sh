#!/bin/sh
# check-deb.sh BUILD EXECUTABLE: builds the Debian package with CPack and takes it apart: the
# files a desktop expects, the shipped database and characters, and a Depends field naming
# Debian packages that exist and that hold every library the executable links.
# Exit 77 (skipped) where dpkg-deb is missing.
set -eu
build=$1
exe=$2
for tool in dpkg-deb dpkg-query cpack objdump readelf; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
out=$build/deb-test
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/nivra-math_*.deb)
fail=0
bad() { echo "FAIL: $*"; fail=1; }

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$out/contents"
for path in /usr/bin/nivra-math /usr/lib/nivra-math/nivra-audio.so /usr/lib/nivra-math/nivra-charts.so \
    /usr/share/nivra-math/math.mdb /usr/share/nivra-math/pop.wav /usr/share/nivra-math/MATH.HLP \
    /usr/share/nivra-math/characters/genie.nvc /usr/share/nivra-math/characters/merlin.nvc \
    /usr/share/nivra-math/characters/peedy.nvc /usr/share/nivra-math/characters/robby.nvc \
    /usr/share/nivra-math/pics/island.jpg \
    /usr/share/applications/org.nivra.NivraMath.desktop \
    /usr/share/metainfo/org.nivra.NivraMath.metainfo.xml \
    /usr/share/man/man1/nivra-math.1.gz \
    /usr/share/doc/nivra-math/copyright /usr/share/doc/nivra-math/changelog.gz \
    /usr/share/icons/hicolor/scalable/apps/nivra-math.svg \
    /usr/share/icons/hicolor/16x16/apps/nivra-math.png \
    /usr/share/icons/hicolor/48x48/apps/nivra-math.png \
    /usr/share/icons/hicolor/256x256/apps/nivra-math.png; do
    grep -qx "$path" "$out/contents" || bad "$path is not in the package"
done
# Nothing of a used application folder: no learner's database beside the executable.
! grep -q '^/usr/bin/math.mdb' "$out/contents" || bad "the package has /usr/bin/math.mdb"

# The executable and its sound module as Debian builds them: position-independent, relocations
# read-only and bound at start, a stack protector, and stripped (the checked buffer functions are
# lintian's to find).
dpkg-deb -x "$deb" "$out/root"
bin=$out/root/usr/bin/nivra-math
module=$out/root/usr/lib/nivra-math/nivra-audio.so
charts=$out/root/usr/lib/nivra-math/nivra-charts.so
readelf -h "$bin" | grep -q 'Type: *DYN' || bad "the executable is not position-independent"
for f in "$bin" "$module" "$charts"; do
    name=${f#"$out/root"}
    readelf -l "$f" | grep -q GNU_RELRO || bad "$name has no read-only relocations (relro)"
    readelf -d "$f" | grep -q 'BIND_NOW' || bad "$name does not bind its symbols at start (now)"
    readelf --dyn-syms -W "$f" >"$out/symbols"
    grep -q '__stack_chk_fail' "$out/symbols" || bad "$name has no stack protector"
    readelf -S -W "$f" >"$out/sections"
    ! grep -q ' \.symtab ' "$out/sections" || bad "$name is not stripped"
    ! grep -q ' \.comment ' "$out/sections" || bad "$name keeps the compilers' .comment"
done
# The start loads no sound library: they come with the sound module at the first sound.
! objdump -p "$bin" | grep -q 'NEEDED.*Multimedia' || bad "the executable links the multimedia libraries"
# Nor the charts library: it comes with the charts module at the first chart.
! objdump -p "$bin" | grep -q 'NEEDED.*Charts' || bad "the executable links the charts library"
[ "$(stat -c %a "$bin")" = 755 ] || bad "the executable's mode is $(stat -c %a "$bin"), not 755"
for doc in man/man1/nivra-math.1.gz doc/nivra-math/changelog.gz; do
    # gzip -9n: the header holds no name and no time (flags byte 0, time bytes 0).
    header=$(od -An -tx1 -N8 "$out/root/usr/share/$doc" | tr -d ' \n')
    [ "$header" = 1f8b080000000000 ] || bad "/usr/share/$doc is not compressed with gzip -9n ($header)"
done

dpkg-deb -I "$deb" >"$out/info"
grep -q '^ Package: nivra-math$' "$out/info" || bad "the package is not called nivra-math"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$')
[ -n "$depends" ] || bad "the package has no Depends"
# Every name is a Debian package: installed here, or known to apt.
for p in $depends; do
    dpkg-query -W "$p" >/dev/null 2>&1 || apt-cache show "$p" >/dev/null 2>&1 ||
        bad "Depends names $p, which is no Debian package"
done
# Every library the executable and its sound module link comes from a package named in Depends.
for lib in $(objdump -p "$exe" "$(dirname "$exe")/nivra-audio.so" "$(dirname "$exe")/nivra-charts.so" | awk '/NEEDED/ {print $2}' | sort -u); do
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l {print $NF; exit}')
    [ -n "$path" ] || { bad "$lib is not found by ldconfig"; continue; }
    # The library as a package lists it: under /usr on a merged /usr, or at its real name.
    owner=""
    for candidate in "$path" "/usr$path" "$(readlink -f "$path")"; do
        [ -n "$owner" ] || owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1)
    done
    [ -n "$owner" ] || { bad "no package holds $path"; continue; }
    printf '%s\n' $depends | grep -qx "$owner" || bad "$lib comes from $owner, which Depends does not name"
done
# The natural voices are opened at run time, so no NEEDED entry names them.
dpkg-deb -f "$deb" Recommends | grep -qw libflite1 || bad "Recommends does not name libflite1, whose voices the characters open"
# Installed in a dpkg root of its own, the shipped database read by the sqlite3 shell as a user
# reads it (a connection that may not write), then removed: nothing may stay behind. A WAL-mode
# file leaves -wal and -shm there, and dpkg then keeps the folder.
if [ "$(id -u)" -eq 0 ] && command -v sqlite3 >/dev/null 2>&1; then
    root=$out/dpkg-root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    : >"$root/var/lib/dpkg/available"
    if dpkg --root="$root" --log=/dev/null --force-depends -i "$deb" >"$out/dpkg.log" 2>&1; then
        sqlite3 -readonly "$root/usr/share/nivra-math/math.mdb" 'SELECT count(*) FROM Table2' \
            >/dev/null 2>&1 || bad "the sqlite3 shell cannot read the installed math.mdb"
        dpkg --root="$root" --log=/dev/null -r nivra-math >>"$out/dpkg.log" 2>&1 ||
            bad "dpkg cannot remove the package: $(cat "$out/dpkg.log")"
        [ ! -e "$root/usr" ] ||
            bad "removing the package leaves $(find "$root/usr" | tr '\n' ' ')"
    else
        bad "dpkg cannot install the package: $(cat "$out/dpkg.log")"
    fi
else
    echo "not run as root, or no sqlite3 shell: the package was not installed and removed"
fi
cat "$out/info"
exit $fail
