#!/bin/sh
# debian_package.sh CPACK BUILD_DIR VERSION WITH_MANPAGE WITH_PYTHON: makes the Debian
# package of the build tree in a directory of its own and checks what it holds
# and what it declares: the packages of exactly the shared libraries that orv
# is linked with; the files Debian's policy asks for, where it asks for them;
# no debugging information; the Python module, which imports and computes
# heights from the unpacked package; and no error from lintian.
set -eu
cpack="$1"
build="$2"
version="$3"
with_manpage="$4"
with_python="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
set -- "$work"/*.deb
if [ $# != 1 ] || [ ! -f "$1" ]; then fail "cpack made no single .deb: $*"; fi
deb="$1"

dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); print $6 }' >"$work/contents"
has() { grep -Eqx "$1" "$work/contents" || fail "the package has no $1"; }
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
libdir="/usr/lib/$multiarch"
has /usr/bin/orv
for file in orvConfig.cmake orvConfigVersion.cmake orvTargets.cmake; do
    has "$libdir/cmake/orv/$file"
done
has "$libdir/pkgconfig/orv.pc"
has "$libdir/pkgconfig/orv-static.pc"
has /usr/share/doc/orv/copyright
has /usr/share/doc/orv/changelog.gz
[ "$with_manpage" = 0 ] || has /usr/share/man/man1/orv.1.gz

# Exactly the public headers and the libraries that they need, nothing internal.
grep '^/usr/include/.*[^/]$' "$work/contents" | sort >"$work/headers"
printf '/usr/include/orv/%s\n' api.h codegen/emission.h cpu/evaluator.h diagnostics.h glsl/functionsignature.h glsl/target.h \
    optional.h orv.h target.h \
    >"$work/expected-headers"
diff -u "$work/expected-headers" "$work/headers" || fail "the headers differ"
python_dir=/usr/lib/python3/dist-packages/orv
grep -E '\.(a|so[.0-9]*)$' "$work/contents" | grep -v "^$python_dir/" | sort >"$work/libraries"
{
    printf "$libdir/%s\n" liborv.so liborv.so.0 "liborv.so.$version"
    printf "$libdir/liborvlib_%s.a\n" codegen cpu entry glsl hlsl model msl parser registry spirv wgsl
} | sort >"$work/expected-libraries"
diff -u "$work/expected-libraries" "$work/libraries" || fail "the libraries differ"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orv ] || fail "package $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"

[ "$(field Section)" = devel ] || fail "section $(field Section)"
[ "$(field Priority)" = optional ] || fail "priority $(field Priority)"
dpkg-deb -e "$deb" "$work/control"
grep -qx "liborv 0 orv (>= $version)" "$work/control/shlibs" || fail "shlibs: $(cat "$work/control/shlibs")"
grep -qx 'activate-noawait ldconfig' "$work/control/triggers" || fail "no ldconfig trigger"

# The packages that own the libraries in the NEEDED entries of orv and of the
# Python module, wherever the loader finds them, against the names in Depends
# without their versions.
dpkg-deb -x "$deb" "$work/root"
orv="$work/root/usr/bin/orv"
binaries="$orv"
# `orv serve`'s program, where the build has it.
if [ -f "$work/root/usr/libexec/orv/orv-serve" ]; then
    binaries="$binaries $work/root/usr/libexec/orv/orv-serve"
    has /usr/share/orv/web/index.html
fi
if [ "$with_python" = 1 ]; then
    for file in __init__.py dask.py heightmap.py; do
        has "$python_dir/$file"
    done
    set -- "$work/root$python_dir"/_orv.*.so
    [ -f "$1" ] || fail "the package has no $python_dir/_orv.*.so"
    module="$1"
    binaries="$binaries $module"
    printf '{"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": "n.result"}],
        "modules": [{"name": "n", "type": "fbm2", "inputs": {"pos": "inputs.pos"}}]}]}' >"$work/doc.json"
    PYTHONPATH="$work/root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import sys, orv
assert orv.__file__.startswith(sys.argv[1]), orv.__file__
assert orv.Terrain(open(sys.argv[2]).read()).heights(size=(3, 2)).shape == (2, 3)
' "$work/root" "$work/doc.json" || fail "the packaged Python module does not work"
fi
for binary in $binaries; do
    ldd "$binary" >"$work/ldd"
    for library in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
        # The dynamic loader itself is listed by its path alone.
        path="$(awk -v name="$library" '$1 == name && $2 == "=>" { print $3; exit }
            substr($1, length($1) - length(name)) == "/" name { print $1; exit }' "$work/ldd")"
        [ -n "$path" ] || fail "the loader finds no $library"
        owner="$(dpkg -S "$path" 2>"$work/dpkg-errors" || dpkg -S "$(readlink -f "$path")")" || fail "no package owns $path"
        echo "${owner%%:*}"
    done
done | sort -u >"$work/expected-depends"
field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u >"$work/depends"
diff -u "$work/expected-depends" "$work/depends" || fail "Depends: $(field Depends)"
# The CPU evaluator's threads.
grep -qx libtbb12 "$work/depends" || fail "Depends has no libtbb12: $(field Depends)"

# Stripped: no debugging information in the command or in any library.
for file in $binaries "$work/root$libdir"/liborv.so.* "$work/root$libdir"/*.a; do
    if objdump -h "$file" | grep -q ' \.debug_'; then fail "$file has debugging information"; fi
done
# Compressed as gzip -9n does: maximum compression, no name and no time in the header.
gzipped="/usr/share/doc/orv/changelog.gz"
[ "$with_manpage" = 0 ] || gzipped="$gzipped /usr/share/man/man1/orv.1.gz"
for file in $gzipped; do
    header="$(od -An -tx1 -N10 "$work/root$file" | tr -d ' \n')"
    [ "$header" = 1f8b0800000000000203 ] || fail "$file is not compressed as gzip -9n: $header"
done
[ "$(head -n 1 "$work/root/usr/share/doc/orv/copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable format"

# lintian finds no error (its warnings are in the README, "Installing").
command -v lintian >"$work/lintian-path" || fail "no lintian: scripts/install-deps installs it"
lintian --no-cfg "$deb" >"$work/lintian" 2>&1 || true
if grep -q '^E:' "$work/lintian"; then
    cat "$work/lintian"
    fail "lintian reports errors"
fi
grep -q '^W:' "$work/lintian" && grep '^W:' "$work/lintian"
echo "$(basename "$deb"): Depends: $(field Depends)"
