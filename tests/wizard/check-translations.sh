#!/usr/bin/env bash
# check-translations.sh LUPDATE WIZARD_DIR CATALOGUE
# Runs lupdate over the wizard's sources into a copy of the catalogue and fails when it finds a
# text the catalogue does not hold yet (a text added to the code without its translation).
set -euo pipefail
lupdate=$1 sources=$2 catalogue=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$catalogue" "$work/copy.ts"
out=$("$lupdate" -no-obsolete -locations none "$sources"/*.cpp "$sources"/*.h -ts "$work/copy.ts" 2>&1)
echo "$out"
summary=$(grep -E 'Found [0-9]+ source text' <<<"$out" | tail -1)
if ! grep -qE '\(0 new and' <<<"$summary"; then
  echo "check-translations: the wizard has texts without German; run the update_translations target and translate them" >&2
  exit 1
fi
