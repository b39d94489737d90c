#!/bin/sh
# Runs the loader program with a host's own utility library ahead on
# LD_LIBRARY_PATH and checks that its trace, not ours, was made.
# run_with_host_sibling.sh LOADER TREND_LIBRARY HOST_SIBLING_DIR OUR_DIR
set -eu
loader=$1
trend=$2
host_dir=$3
our_dir=$4
trace_file=$(mktemp)
trap 'rm -f "$trace_file"' EXIT
HOST_TRACE_FILE=$trace_file ZEP_TRACE=$trace_file \
    LD_LIBRARY_PATH="$host_dir:$our_dir" "$loader" "$trend"
if [ "$(cat "$trace_file")" != "host saw zepTrend/OLMTRD_AUTOCOR" ]; then
    echo "unexpected trace: $(cat "$trace_file")" >&2
    exit 1
fi
