#!/bin/sh
# Makes the SDK zip of the build (cpack -G ZIP), checks what it holds, and
# uses it as a Windows host's developer would: builds a small C host against
# the unpacked header and import library with the MinGW-w64 compiler, and
# runs it beside the SDK's DLL and the given sibling DLLs.
#   check_windows_sdk.sh CMAKE CPACK BUILD_DIR WORK_DIR PACKAGE_NAME C_COMPILER HOST_SOURCE
#                        "SIBLING_DLL..." EMULATOR...
set -eu
cmake=$1
cpack=$2
build=$3
work=$4
package=$5
compiler=$6
host_source=$7
sibling_dlls=$8
shift 8

# Only what this script makes is removed.
rm -rf "$work"
mkdir -p "$work/run"
"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >/dev/null
zip=$work/$package.zip

expected="README.txt
bin/zepTrend6.dll
include/zepTrend6.h
lib/libzepTrend6.dll.a
lib/zepTrend6.def"
listed=$("$cmake" -E tar tf "$zip" | sed -n "s|^$package/||p" | grep -v '/$' | LC_ALL=C sort)
if [ "$listed" != "$expected" ]; then
    printf 'the zip holds:\n%s\nnot:\n%s\n' "$listed" "$expected" >&2
    exit 1
fi
(cd "$work" && "$cmake" -E tar xf "$zip")
sdk=$work/$package

# The host links the import library only: no library of the build is on its
# search path.
"$compiler" -std=c11 -Wall -Wextra -Werror -I"$sdk/include" -o "$work/run/host.exe" \
    "$host_source" -L"$sdk/lib" -lzepTrend6
# shellcheck disable=SC2086
cp "$sdk/bin/zepTrend6.dll" $sibling_dlls "$work/run"
cd "$work/run"
"$@" host.exe
