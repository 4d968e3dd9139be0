#!/bin/sh
# installed_package.sh CMAKE BUILD_DIR CXX SOURCE_DIR ORV: installs the build
# tree into a new prefix and builds examples/embed against that prefix alone,
# with its CMake package and with its pkg-config files, each way against the
# static libraries and against the shared library; checks that every build
# compiles documents exactly as orv does, and describes and evaluates the
# compiled type with the installed headers alone.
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
# embed-cmake-static: orv::orvlib as it comes; embed-cmake-shared: with
# ORV_SHARED=ON before find_package.
for kind in static shared; do
    if [ "$kind" = shared ]; then choice=-DORV_SHARED=ON; else choice=-UORV_SHARED; fi
    configure "$source/examples/embed" "$work/embed-$kind" "$choice" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; exit 1; }
    grep -qx "orv_DIR:PATH=$prefix/.*/cmake/orv" "$work/embed-$kind/CMakeCache.txt" || fail "orv was not found in $prefix"
    "$cmake" --build "$work/embed-$kind" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
    cp "$work/embed-$kind/embed" "$work/embed-cmake-$kind"
done

# embed-pc-shared with orv.pc, embed-pc-static with orv-static.pc.
pkgconfig_dir="$(dirname "$(find "$prefix" -name orv.pc)")"
[ -f "$pkgconfig_dir/orv-static.pc" ] || fail "no orv-static.pc beside orv.pc"
libdir="$(readlink -f "$(PKG_CONFIG_LIBDIR="$pkgconfig_dir" pkg-config --variable=libdir orv)")"
for kind in shared static; do
    if [ "$kind" = shared ]; then package=orv; else package=orv-static; fi
    flags="$(PKG_CONFIG_LIBDIR="$pkgconfig_dir" pkg-config --cflags --libs "$package >= 0.2")"
    # The flags come after the source: static libraries resolve what precedes them.
    # shellcheck disable=SC2086
    "$cxx" -std=c++17 -o "$work/embed-pc-$kind" "$source/examples/embed/embed.cpp" $flags -Wl,-rpath,"$libdir"
done

# The shared builds load the prefix's liborv.so.0; the static ones no liborv.
soname="$(objdump -p "$libdir/liborv.so" | awk '$1 == "SONAME" { print $2 }')"
[ "$soname" = liborv.so.0 ] || fail "liborv.so's SONAME is $soname"
for way in cmake pc; do
    objdump -p "$work/embed-$way-shared" | grep -Eq 'NEEDED +liborv\.so\.0$' || fail "embed-$way-shared does not load liborv.so.0"
    if objdump -p "$work/embed-$way-static" | grep -Eq 'NEEDED +liborv'; then fail "embed-$way-static loads liborv"; fi
    LD_TRACE_LOADED_OBJECTS=1 "$work/embed-$way-shared" >"$work/loaded"
    grep -q "liborv\.so\.0 => $libdir/liborv\.so\.0" "$work/loaded" || { cat "$work/loaded"; fail "embed-$way-shared does not load the installed liborv.so.0"; }
done

# The shared library exports the orv namespace's public classes and functions
# only: none of the C++ library's, Boost's or RapidJSON's code, nothing internal.
nm -D --defined-only -C "$libdir/liborv.so" | cut -d' ' -f3- >"$work/exports"
for symbol in 'orv::compile(' 'orv::Terrain::describe() const' 'orv::cpu::Evaluator::height(float, float) const'; do
    grep -qF "$symbol" "$work/exports" || fail "liborv.so does not export $symbol"
done
if grep -Ev '^((typeinfo|typeinfo name|vtable) for )?orv::' "$work/exports"; then
    fail "liborv.so exports more than the orv namespace"
fi
if grep -E '^orv::(TypeManager|DocumentParser|ModuleType|Graph|Module|glsl::ShaderGenerator)\b' "$work/exports"; then
    fail "liborv.so exports internal classes"
fi

# The version file refuses what 0.2.0 is not compatible with, before 1.0
# every other minor release. (A project that enables a language: the
# multiarch folder where the package lies is known from its compiler.)
mkdir "$work/wants"
# shellcheck disable=SC2016
printf 'cmake_minimum_required(VERSION 3.18)\nproject(wants CXX)\nfind_package(orv ${WANTED} REQUIRED)\n' \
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

# A type with inputs and outputs beyond the position and the height.
cat >"$work/ports.orv.json" <<'END'
{"moduleTypes": [{"name": "ridged",
  "inputs": [{"name": "pos", "type": "2f"}, {"name": "gain", "type": "1f"}, {"name": "shift", "type": "3f"}],
  "outputs": [{"name": "height", "source": "n.result"}, {"name": "slope", "source": "n.result"}],
  "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]}
END
printf '%s\n' "type ridged" "input pos 2 default 0 0" "input gain 1 default 0" "input shift 3 default 0 0 0" \
    "output height 1" "output slope 1" >"$work/ports.expected"
printf '%s\n' "type landscape" "input pos 2 default 0 0" "output height 1" >"$work/hills.expected"
if "$orv" --help | grep -q -- '--device'; then renders=1; else renders=0; fi

# describe PROGRAM NAME DOCUMENT X Y: the type's name and ports as expected,
# and the CPU evaluator's height at (X, Y) the one that orv's CPU render gives
# there (one point, the centre of a grid of one), where orv renders.
describe() {
    program="$1"
    name="$2"
    document="$3"
    x="$4"
    y="$5"
    "$program" --describe "$document" "$x" "$y" >"$work/described" 2>"$work/stderr" ||
        { cat "$work/stderr"; fail "$program --describe $name"; }
    [ ! -s "$work/stderr" ] || { cat "$work/stderr"; fail "$program --describe $name: messages"; }
    head -n -1 "$work/described" | diff -u "$work/$name.expected" - || fail "$program --describe $name: the description differs"
    height="$(tail -n 1 "$work/described")"
    case "$height" in "height $x $y "*) ;; *) fail "$program --describe $name: $height" ;; esac
    [ "$renders" = 1 ] || return 0
    "$orv" --render "$work/point.f32" --device cpu --size 1 --origin "$(awk -v v="$x" 'BEGIN { print v - 0.5 }')" \
        "$(awk -v v="$y" 'BEGIN { print v - 0.5 }')" --extent 1 "$document" 2>"$work/render.log" || { cat "$work/render.log"; exit 1; }
    rendered="$(python3 -c 'import struct, sys; print("%.9g" % struct.unpack("<f", open(sys.argv[1], "rb").read())[0])' \
        "$work/point.f32")"
    [ "$height" = "height $x $y $rendered" ] || fail "$program --describe $name: $height, orv renders $rendered"
}

examples="$source/examples"
documents="$source/tests/data/documents"
for program in "$work"/embed-cmake-static "$work"/embed-cmake-shared "$work"/embed-pc-static "$work"/embed-pc-shared; do
    expect "$program" "$examples" "$source/tests/data/examples" terrain
    expect "$program" "$examples" "$source/tests/data/examples" terrain es300
    expect "$program" "$documents" "$documents" link_width_mismatch glsl450
    expect "$program" "$documents" "$documents" first_type_fails
    describe "$program" hills "$examples/hills.orv.json" 0.25 -1.5
    describe "$program" ports "$work/ports.orv.json" 3 0.5
done
echo "installed package: CMake and pkg-config builds, static and shared, compile as orv does and describe the type"
