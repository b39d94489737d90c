#!/bin/sh
# Installs the build into a fresh prefix and uses it as a host and a user
# would (check_package_use.sh).
# check_installed_package.sh CMAKE BUILD_DIR WORK_DIR TEST_SOURCE_DIR C_COMPILER [C_FLAGS]
set -eu
cmake=$1
build=$2
work=$3
source=$4
prefix=$work/prefix

# Only what this script makes is removed.
rm -rf "$prefix"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
sh "$source/check_package_use.sh" "$prefix" "$cmake" "$work" "$source" "$5" "${6:-}"
