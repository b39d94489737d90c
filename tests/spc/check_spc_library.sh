#!/bin/sh
# Checks the built SPC library: check_spc_library.sh LIBRARY. It needs the
# trend and sibling libraries and none of the command line's, the output
# formats' or the renderer's, and it exports its own namespace and the time
# keys alone.
set -eu
library=$1

needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for name in libzepTrend6.so libzepData6.so libzepDialog6.so; do
    if ! printf '%s\n' $needed | grep -qx "$name"; then
        echo "$library does not need $name (needs: $needed)" >&2
        exit 1
    fi
done
# Everything it loads, its dependencies' dependencies too.
loaded=$(ldd "$library")
for name in librsvg cairo libCLI11 nlohmann; do
    if printf '%s\n' "$loaded" | grep -q "$name"; then
        echo "$library loads $name:" >&2
        printf '%s\n' "$loaded" >&2
        exit 1
    fi
done
# Header-only libraries leave their names in the symbols that use them.
if nm -D -C "$library" | grep -E -q 'CLI::|nlohmann::|rsvg_|cairo_'; then
    echo "$library holds symbols of CLI11, nlohmann/json or librsvg" >&2
    exit 1
fi

strays=$(nm -D -C --defined-only "$library" |
         sed 's/^[0-9a-f]* [A-Za-z] //' |
         grep -v -E '^(zeptrend::spc::|zep_time::|typeinfo for zeptrend::spc::|typeinfo name for zeptrend::spc::|vtable for zeptrend::spc::)' || true)
if [ -n "$strays" ]; then
    echo "$library exports more than its namespace and the time keys:" >&2
    printf '%s\n' "$strays" >&2
    exit 1
fi
if ! nm -D -C --defined-only "$library" | grep -q 'zeptrend::spc::analyse_trend'; then
    echo "$library does not export analyse_trend" >&2
    exit 1
fi
echo "$library: needed libraries and exports as expected"
