#!/bin/sh
# Checks a built shared library's dynamic symbol table and its needed
# libraries: check_shared_library.sh LIBRARY "EXPORTED..." "NEEDED..."
set -eu
library=$1
expected_exports=$2
expected_needed=$3

actual_exports=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
wanted_exports=$(printf '%s\n' $expected_exports | sort | tr '\n' ' ')
if [ "$actual_exports" != "$wanted_exports" ]; then
    echo "exports of $library: '$actual_exports', expected '$wanted_exports'" >&2
    exit 1
fi

needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for name in $expected_needed; do
    if ! printf '%s\n' $needed | grep -qx "$name"; then
        echo "$library does not need $name (needs: $needed)" >&2
        exit 1
    fi
done

soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "$(basename "$library")" ]; then
    echo "SONAME of $library is '$soname'" >&2
    exit 1
fi
echo "$library: exports and needed libraries as expected"
