#!/bin/sh
# Checks the export and import tables of zepTrend6.dll as objdump shows them:
#   check_dll_tables.sh OBJDUMP DLL within|complete "NAME:ORDINAL..." SIBLING.def...
# The export table holds exactly the given names at the given ordinals. The
# DLL imports from the siblings of the .def files, kernel32.dll and
# user32.dll and from nothing else (no runtime DLL); from a sibling by
# ordinal only, with ordinals of its .def; from kernel32 the global heap and
# from user32 SetCursor, by name. "complete" also asks for every ordinal of
# every sibling and for all six Windows functions.
set -eu
export LC_ALL=C
objdump=$1
dll=$2
mode=$3
expected_exports=$4
shift 4

fail() {
    echo "$dll: $*" >&2
    exit 1
}

sorted() {
    printf '%s\n' "$@" | sed '/^$/d' | sort
}

# One line per table entry: "export NAME:ORDINAL", "exported ORDINAL" for
# every used slot of the export address table, "import DLL ORDINAL" for an
# import by ordinal and "import DLL name NAME" for one by name.
tables=$("$objdump" -p "$dll" | tr -d '\r' | awk '
    /^Export Address Table -- Ordinal Base/ { base = $NF; part = "addresses"; next }
    /^\[Ordinal\/Name Pointer\] Table/ { part = "names"; next }
    /DLL Name:/ { library = tolower($NF); part = "imports"; next }
    /^$/ && part != "imports" { part = ""; next }
    part == "addresses" && /\+base\[/ {
        sub(/.*\+base\[ */, ""); sub(/\].*/, ""); print "exported " $0; next }
    part == "names" && /^\t\[/ {
        index_text = $0; sub(/^\t\[ */, "", index_text); sub(/\].*/, "", index_text)
        print "export " $NF ":" (base + index_text); next }
    part == "imports" && /^\t[0-9a-f]+\t/ {
        if ($3 == "<none>") print "import " library " " $2
        else print "import " library " name " $3
        next }
    part == "imports" && /^ [0-9a-f]+\t/ { part = "" }
')

actual_exports=$(printf '%s\n' "$tables" | sed -n 's/^export //p' | sort)
[ "$actual_exports" = "$(sorted $expected_exports)" ] ||
    fail "exports '$(echo $actual_exports)', expected '$expected_exports'"
actual_ordinals=$(printf '%s\n' "$tables" | sed -n 's/^exported //p' | sort)
[ "$actual_ordinals" = "$(sorted $(printf '%s\n' $expected_exports | sed 's/.*://'))" ] ||
    fail "export address table holds the ordinals '$(echo $actual_ordinals)'"

# The ordinals that the siblings' .def files list, as "import DLL ORDINAL".
sibling_ordinals=""
sibling_names="kernel32.dll user32.dll"
for definition in "$@"; do
    library=$(sed -n 's/^LIBRARY *//p' "$definition" | tr -d '\r' | tr 'A-Z' 'a-z')
    sibling_names="$sibling_names $library"
    sibling_ordinals="$sibling_ordinals
$(sed -n "s/^ *[A-Za-z]*@[0-9]* @\([0-9]*\) NONAME.*/import $library \1/p" "$definition")"
done
windows_functions="import kernel32.dll name GlobalAlloc
import kernel32.dll name GlobalFree
import kernel32.dll name GlobalLock
import kernel32.dll name GlobalReAlloc
import kernel32.dll name GlobalUnlock
import user32.dll name SetCursor"
allowed=$(sorted "$sibling_ordinals" "$windows_functions")

imports=$(printf '%s\n' "$tables" | grep '^import ' | sort || true)
for library in $(printf '%s\n' "$imports" | awk '{ print $2 }' | sort -u); do
    case " $sibling_names " in
    *" $library "*) ;;
    *) fail "imports from $library" ;;
    esac
done
allowed_file=$(mktemp)
trap 'rm -f "$allowed_file"' EXIT
printf '%s\n' "$allowed" >"$allowed_file"
unexpected=$(printf '%s\n' "$imports" | comm -23 - "$allowed_file")
[ -z "$unexpected" ] || fail "unexpected imports: $(echo $unexpected)"

if [ "$mode" = complete ]; then
    [ "$imports" = "$allowed" ] || fail "imports '$(echo $imports)', expected '$(echo $allowed)'"
fi
echo "$dll: export and import tables as expected"
