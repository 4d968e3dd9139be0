#!/bin/sh
# debian_package.sh CPACK BUILD_DIR VERSION WITH_MANPAGE: makes the Debian
# package of the build tree in a directory of its own and checks what it holds
# and what it declares: the packages of exactly the shared libraries that orv
# is linked with.
set -eu
cpack="$1"
build="$2"
version="$3"
with_manpage="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
set -- "$work"/*.deb
if [ $# != 1 ] || [ ! -f "$1" ]; then fail "cpack made no single .deb: $*"; fi
deb="$1"

dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); print $6 }' >"$work/contents"
has() { grep -Eqx "$1" "$work/contents" || fail "the package has no $1"; }
has /usr/bin/orv
for file in orvConfig.cmake orvConfigVersion.cmake orvTargets.cmake; do
    has "/usr/lib/(.*/)?cmake/orv/$file"
done
has "/usr/lib/(.*/)?pkgconfig/orv.pc"
[ "$with_manpage" = 0 ] || has /usr/share/man/man1/orv.1

# Exactly the public headers and the libraries that they need, nothing internal.
grep '^/usr/include/.*[^/]$' "$work/contents" | sort >"$work/headers"
printf '/usr/include/orv/%s\n' codegen/emission.h cpu/evaluator.h diagnostics.h glsl/functionsignature.h glsl/target.h optional.h orv.h \
    >"$work/expected-headers"
diff -u "$work/expected-headers" "$work/headers" || fail "the headers differ"
grep '\.a$' "$work/contents" | sed 's|.*/||' | sort >"$work/libraries"
printf 'liborvlib_%s.a\n' codegen cpu entry glsl model parser registry >"$work/expected-libraries"
diff -u "$work/expected-libraries" "$work/libraries" || fail "the libraries differ"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orv ] || fail "package $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"

# The packages that own the libraries in orv's NEEDED entries, wherever the
# loader finds them, against the names in Depends without their versions.
dpkg-deb -x "$deb" "$work/root"
orv="$work/root/usr/bin/orv"
ldd "$orv" >"$work/ldd"
for library in $(objdump -p "$orv" | awk '$1 == "NEEDED" { print $2 }'); do
    path="$(awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }' "$work/ldd")"
    [ -n "$path" ] || fail "the loader finds no $library"
    owner="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")")" || fail "no package owns $path"
    echo "${owner%%:*}"
done | sort -u >"$work/expected-depends"
field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u >"$work/depends"
diff -u "$work/expected-depends" "$work/depends" || fail "Depends: $(field Depends)"
# The CPU evaluator's threads.
grep -qx libtbb12 "$work/depends" || fail "Depends has no libtbb12: $(field Depends)"
echo "$(basename "$deb"): Depends: $(field Depends)"
