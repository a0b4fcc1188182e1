#!/bin/sh
# Fails when an ELF file carries a run path (RPATH or RUNPATH). The dynamic linker reads an
# empty or relative entry against the working directory, so a run path on a file that is
# copied around would load libraries from wherever it is started.
#   scripts/check-no-run-path.sh [--stripped] FILE...
# --stripped: the files that follow must also have no symbol table (the finished skin library).
set -eu
stripped=no
status=0
count=0
for file in "$@"; do
    if [ "$file" = --stripped ]; then
        stripped=yes
        continue
    fi
    count=$((count + 1))
    if ! readelf -h "$file" >/dev/null 2>&1; then
        echo "check-no-run-path: $file: not an ELF file" >&2
        status=1
        continue
    fi
    found=$(readelf -dW "$file" | grep -E '\((RPATH|RUNPATH)\)' || true)
    if [ -n "$found" ]; then
        echo "check-no-run-path: $file: $found" >&2
        status=1
    fi
    if [ "$stripped" = yes ] && readelf -SW "$file" | grep -qE '[[:space:]]\.symtab[[:space:]]'; then
        echo "check-no-run-path: $file: not stripped (has .symtab)" >&2
        status=1
    fi
done
[ "$status" -ne 0 ] || echo "check-no-run-path: no run path in $count files"
exit "$status"
