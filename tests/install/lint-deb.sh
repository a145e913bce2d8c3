#!/bin/sh
# lint-deb.sh BUILD: what the archive's checker says of the package check-deb.sh built: no error
# and no warning, pedantic tags included in the run. Exit 77 (skipped) where lintian is
# missing or no package was built.
set -eu
out=$1/deb-test
command -v lintian >/dev/null 2>&1 || { echo "lintian is not installed"; exit 77; }
deb=$(ls "$out"/nivra-math_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no package in $out: the package test did not build one"; exit 77; }
# With no tag failing the run, a non-zero status means lintian could not check the package.
status=0
lintian --pedantic --display-info --tag-display-limit 0 --fail-on none "$deb" \
    >"$out/lintian.log" 2>&1 || status=$?
cat "$out/lintian.log"
[ "$status" -eq 0 ] || { echo "FAIL: lintian could not check $deb (status $status)"; exit 1; }
if grep -q '^[EW]: ' "$out/lintian.log"; then
    echo "FAIL: lintian reports errors or warnings on $deb"
    exit 1
fi
# Two of the hardening flags are only information to lintian; they are required here.
if grep -q '^[A-Z]: [^ ]* hardening-' "$out/lintian.log"; then
    echo "FAIL: lintian finds hardening missing in $deb"
    exit 1
fi
exit 0
