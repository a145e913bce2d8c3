#!/bin/sh
# validate.sh TOOL ARGS...: runs a checker; exit 77 (skipped) when the checker is missing.
# The checkers that only warn (desktop-file-validate, groff) fail the test with any output.
command -v "$1" >/dev/null 2>&1 || { echo "$1 is not installed"; exit 77; }
out=$("$@" 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || exit 1
case "$1" in
desktop-file-validate | groff) [ -z "$out" ] || exit 1 ;;
esac
exit 0
