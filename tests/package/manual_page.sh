#!/bin/sh
# manual_page.sh ORV PAGE VERSION: the manual page made at build time names
# every option that `orv --help` lists, the version, and the exit statuses.
set -eu
orv="$1"
page="$2"
version="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -s "$page" ] || fail "no manual page $page"
[ "$("$orv" --version)" = "orv $version" ] || fail "orv --version prints $("$orv" --version)"
# The page as text: roff's font changes and escaped hyphens undone.
text="$(sed -e 's/\\f[BIRP]//g' -e 's/\\[,/]//g' -e 's/\\-/-/g' "$page")"
printf '%s\n' "$text" | grep -q "^\.TH ORV \"1\" .* \"orv $version\"" || fail "the page is not that of orv $version"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
    printf '%s\n' "$text" | grep -q "^\.SH \"*$section\"*$" || fail "the page has no $section section"
done

options="$("$orv" --help | grep -E '^ +-' | grep -oE -- '(^|[ ,])--?[a-z][a-z0-9-]*' | sed 's/^[ ,]//' | sort -u)"
[ -n "$options" ] || fail "orv --help lists no option"
for option in $options; do
    printf '%s\n' "$text" | grep -Eq -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" || fail "the page does not mention $option"
done
# shellcheck disable=SC2086
echo "orv.1 mentions" $options
