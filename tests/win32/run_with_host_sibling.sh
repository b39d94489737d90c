#!/bin/sh
# Runs the loader program from a folder that holds a copy of zepTrend6.dll
# and a host's own utility DLL, with our sibling DLLs on Wine's search path,
# and checks that the host's trace, not ours, was made.
#   run_with_host_sibling.sh FOLDER LOADER TREND_DLL HOST_UTIL_DLL EMULATOR...
set -eu
folder=$1
loader=$2
trend=$3
host_util=$4
shift 4

our_folder=$(cd "$(dirname "$trend")" && pwd)
rm -rf "$folder"
mkdir -p "$folder"
cp "$loader" "$trend" "$host_util" "$folder"
cd "$folder"
HOST_TRACE_FILE=trace.txt WINEPATH="Z:$(printf '%s' "$our_folder" | tr / '\\')" \
    "$@" "$(basename "$loader")" "$(basename "$trend")"
# The host's DLL writes in text mode, with Windows line ends.
trace=$(tr -d '\r' <trace.txt)
if [ "$trace" != "host saw zepTrend/OLMTRD_AUTOCOR" ]; then
    echo "unexpected trace: $trace" >&2
    exit 1
fi
