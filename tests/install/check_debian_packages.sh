#!/bin/sh
# Builds the Debian packages as a packager would (a Release build for the
# prefix /usr, then cpack -G DEB), checks their names, versions and
# dependencies, has lintian report no error, unpacks them into a fresh root
# and uses them from there (check_package_use.sh), man page and bash
# completion included.
# With PYTHON (the Python 3 that the module is built for), python3-zeptrend
# too, whose module is imported from the fresh root.
# check_debian_packages.sh CMAKE CPACK SOURCE_DIR WORK_DIR VERSION C_COMPILER CXX_COMPILER [PYTHON]
set -eu
cmake=$1
cpack=$2
source_dir=$3
work=$4
version=$5
c_compiler=$6
cxx_compiler=$7
python=${8:-}
packages="libzeptrend6 libzeptrend6-dev zeptrend${python:+ python3-zeptrend}"
build=$work/build
root=$work/root

# Only what this script makes is removed.
rm -rf "$build" "$root"
mkdir -p "$work"
# Warnings are errors here, as in the presets, so that those which only
# the packager's -O3 brings out stop the tests.
"$cmake" -G Ninja -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" >/dev/null
if ! "$cmake" --build "$build" --parallel 4 >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
fi
(cd "$build" && "$cpack" -G DEB >/dev/null)

arch=$(dpkg --print-architecture)
failures=0
fail() {
    echo "$*" >&2
    failures=$((failures + 1))
}
for package in $packages; do
    deb=$build/${package}_${version}-1_$arch.deb
    if [ ! -f "$deb" ]; then
        fail "no package $deb"
        continue
    fi
    depends=$(dpkg-deb -f "$deb" Depends)
    case $package in
        libzeptrend6) expected="libsqlite3-0" ;;
        python3-zeptrend) expected="libzeptrend6 (= $version-1), python3 (>= " ;;
        *) expected="libzeptrend6 (= $version-1)" ;;
    esac
    case $depends in
        *"$expected"*) ;;
        *) fail "$package depends on '$depends', not on $expected" ;;
    esac
    [ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || fail "$package has no long description"
    dpkg-deb -x "$deb" "$root"
done
[ "$(ls "$build"/*.deb | wc -l)" -eq "$(echo $packages | wc -w)" ] || fail "cpack made other packages: $(ls "$build"/*.deb)"
if ! lintian --fail-on error "$build"/*.deb >"$work/lintian.txt" 2>&1; then
    fail "lintian reports errors:
$(grep '^E:' "$work/lintian.txt")"
fi
[ "$failures" -eq 0 ] || exit 1

sh "$source_dir/tests/install/check_package_use.sh" "$root/usr" "$cmake" "$work" \
    "$source_dir/tests/install" "$c_compiler"
# The packaged man page and completion, checked as those of the build tree.
manual_tests=$source_dir/tests/tool/manual
tool_help=$source_dir/tool/manual/tool_help.sh
sh "$manual_tests/check_manual_page.sh" "$root/usr/bin/zeptrend" \
    "$root/usr/share/man/man1/zeptrend.1.gz" "$tool_help"
bash "$manual_tests/check_bash_completion.sh" "$root/usr/bin/zeptrend" \
    "$root/usr/share/bash-completion/completions/zeptrend" "$tool_help" "$work/completion_files"
if [ -n "$python" ]; then
    # The module from the root alone: its own folder on the path, the
    # root's libraries ahead of any others.
    module=$(PYTHONPATH="$root/usr/lib/python3/dist-packages" \
        LD_LIBRARY_PATH="$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)" \
        "$python" -c "import zeptrend; print(zeptrend.__file__); print(zeptrend.regress([1, 2, 3], [2, 4, 7]).coefficients[1].estimate)")
    case $module in
        "$root/usr/lib/python3/dist-packages/zeptrend."*"2.5") ;;
        *) echo "the packaged module does not import from $root: $module" >&2; exit 1 ;;
    esac
    [ -f "$root/usr/lib/python3/dist-packages/zeptrend.pyi" ] || { echo "no zeptrend.pyi" >&2; exit 1; }
fi
echo "Debian packages: built, lintian-clean, and usable from $root"
