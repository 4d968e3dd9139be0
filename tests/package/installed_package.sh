#!/bin/sh
# installed_package.sh CMAKE BUILD_DIR CXX SOURCE_DIR ORV: installs the build
# tree into a new prefix, builds examples/embed against that prefix alone, once
# with its CMake package and once with its pkg-config file, and checks that the
# program compiles documents exactly as orv does.
set -eu
cmake="$1"
build="$2"
cxx="$3"
source="$4"
orv="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# Every installed header compiles on its own, its includes found beside it.
for header in $(cd "$prefix/include" && find orv -name '*.h'); do
    echo "#include <$header>" | "$cxx" -std=c++17 -fsyntax-only -I"$prefix/include" -x c++ - ||
        fail "<$header> does not compile on its own"
done

# Neither package registry may offer another orv; the cache says which was used.
configure() { # configure SOURCE BUILD [ARGS...]
    src="$1"
    dir="$2"
    shift 2
    "$cmake" -S "$src" -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF "$@"
}
configure "$source/examples/embed" "$work/embed" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
grep -qx "orv_DIR:PATH=$prefix/.*/cmake/orv" "$work/embed/CMakeCache.txt" || fail "orv was not found in $prefix"
"$cmake" --build "$work/embed" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

pkgconfig_dir="$(dirname "$(find "$prefix" -name orv.pc)")"
flags="$(PKG_CONFIG_LIBDIR="$pkgconfig_dir" pkg-config --cflags --libs 'orv >= 0.2')"
# The flags come after the source: static libraries resolve what precedes them.
# shellcheck disable=SC2086
"$cxx" -std=c++17 -o "$work/embed-pc" "$source/examples/embed/embed.cpp" $flags

# The version file refuses what 0.2.0 is not compatible with, before 1.0
# every other minor release.
mkdir "$work/wants"
# shellcheck disable=SC2016
printf 'cmake_minimum_required(VERSION 3.18)\nproject(wants NONE)\nfind_package(orv ${WANTED} REQUIRED)\n' \
    >"$work/wants/CMakeLists.txt"
for wanted in 0.1 0.3 1.0; do
    if configure "$work/wants" "$work/wants-$wanted" -DWANTED="$wanted" >"$work/wants.log" 2>&1; then
        fail "find_package(orv $wanted) accepted version 0.2.0"
    fi
    grep -q "version: 0.2.0" "$work/wants.log" || { cat "$work/wants.log"; fail "find_package(orv $wanted) failed otherwise"; }
done

# expect PROGRAM DOCUMENT_DIR EXPECTED_DIR NAME [TARGET]: the program's status,
# standard error and shader are orv's: EXPECTED_DIR holds the status and the
# messages of the single-argument form (without their places), and orv -o
# writes the shader.
expect() {
    program="$1"
    dir="$2"
    expected="$3"
    name="$4"
    target="${5:-glsl}"
    status=0
    (cd "$dir" && "$program" "$name.orv.json" "$target" >"$work/shader" 2>"$work/stderr") || status=$?
    [ "$status" = "$(cat "$expected/$name.status")" ] || fail "$program $name $target: status $status"
    cmp -s "$work/stderr" "$expected/$name.stderr" || fail "$program $name $target: standard error differs"
    if [ "$status" = 0 ]; then
        (cd "$dir" && "$orv" --target "$target" -o "$work/orv-shader" "$name.orv.json")
        cmp -s "$work/shader" "$work/orv-shader" || fail "$program $name $target: shader differs from orv -o"
    else
        [ ! -s "$work/shader" ] || fail "$program $name $target: a shader after a failure"
    fi
}
examples="$source/examples"
documents="$source/tests/data/documents"
for program in "$work/embed/embed" "$work/embed-pc"; do
    expect "$program" "$examples" "$source/tests/data/examples" terrain
    expect "$program" "$examples" "$source/tests/data/examples" terrain es300
    expect "$program" "$documents" "$documents" link_width_mismatch glsl450
    expect "$program" "$documents" "$documents" first_type_fails
done
echo "installed package: CMake and pkg-config consumers compile as orv does"
