#!/bin/sh
# validate.sh [--gunzip] TOOL ARGS... FILE: runs a checker; exit 77 (skipped) when the checker is
# missing. With --gunzip the file is compressed (a man page as installed) and is checked as it
# reads unpacked. The checkers that only warn (desktop-file-validate, groff) fail the test with
# any output.
unpacked=""
if [ "$1" = --gunzip ]; then
    shift
    unpacked=$(mktemp) || exit 1
    trap 'rm -f "$unpacked"' EXIT
    count=$#
    i=0
    for arg; do
        i=$((i + 1))
        if [ "$i" -eq "$count" ]; then
            gzip -dc "$arg" >"$unpacked" || { echo "$arg is not a gzip file"; exit 1; }
            set -- "$@" "$unpacked"
        else
            set -- "$@" "$arg"
        fi
    done
    shift "$count"
fi
command -v "$1" >/dev/null 2>&1 || { echo "$1 is not installed"; exit 77; }
out=$("$@" 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || exit 1
case "$1" in
desktop-file-validate | groff) [ -z "$out" ] || exit 1 ;;
esac
exit 0
