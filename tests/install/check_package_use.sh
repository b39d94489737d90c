#!/bin/sh
# Uses an installed zepTrend6 as a host's build and a user would: builds and
# runs a small C program against it, once through find_package and once
# through pkg-config, and runs the installed zeptrend: its version, and an
# import and a trend on a small store.
# check_package_use.sh PREFIX CMAKE WORK_DIR TEST_SOURCE_DIR C_COMPILER [C_FLAGS]
set -eu
prefix=$1
cmake=$2
work=$3
source=$4
compiler=$5
flags=${6:-}
consumer=$source/consumer

# Only what this script makes is removed.
rm -rf "$work/with-cmake" "$work/with-pkg-config" "$work/gauge.db"
mkdir -p "$work"

"$cmake" -G Ninja -S "$consumer" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_C_COMPILER="$compiler" -DCMAKE_C_FLAGS="$flags" >/dev/null
"$cmake" --build "$work/with-cmake" >/dev/null
"$work/with-cmake/consumer"

pc_dir=$(dirname "$(find "$prefix" -name zepTrend6.pc)")
libdir=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir zepTrend6)
# shellcheck disable=SC2046,SC2086
"$compiler" $flags -o "$work/with-pkg-config" "$consumer/consumer.c" \
    $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs zepTrend6) -lzepData6 -lzepDialog6 -lm \
    -Wl,-rpath,"$libdir"
"$work/with-pkg-config"

tool=$prefix/bin/zeptrend
"$tool" --version | grep -qx "zeptrend [0-9.]*"
"$tool" import --store "$work/gauge.db" "$source/../tool/data/store/gauge.csv" --format csv >/dev/null
# The first interval holds 9, 10, 11, 10, 11 and 12: mean 10.5.
"$tool" trend --store "$work/gauge.db" --characteristic gauge --statistic mean --start 0 \
    --width 10 --intervals 4 --format csv | grep -q "^1,0,10,6,10.5\(,\|$\)"
rm -f "$work/gauge.db"
echo "package in $prefix: find_package, pkg-config and zeptrend work"
