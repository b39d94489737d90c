#!/bin/sh
# Installs the build into a fresh prefix, then builds and runs a small C
# program against it, once through find_package and once through pkg-config,
# and runs the installed zeptrend.
# check_installed_package.sh CMAKE BUILD_DIR WORK_DIR CONSUMER_SOURCE C_COMPILER [C_FLAGS]
set -eu
cmake=$1
build=$2
work=$3
consumer=$4
compiler=$5
flags=${6:-}
prefix=$work/prefix

# Only what this script makes is removed.
rm -rf "$prefix" "$work/with-cmake" "$work/with-pkg-config"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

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

"$prefix/bin/zeptrend" --version >/dev/null
echo "installed package: find_package, pkg-config and zeptrend work"
