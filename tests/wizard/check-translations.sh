#!/usr/bin/env bash
# check-translations.sh LUPDATE WIZARD_DIR CATALOGUE [--plurals-only]
# Runs lupdate over the wizard's sources into a copy of the catalogue and fails when it finds a
# text the catalogue holds no finished translation of (a text added to the code without one). With
# --plurals-only only the texts with a count are looked at (the English catalogue).
set -euo pipefail
lupdate=$1 sources=$2 catalogue=$3
options=(-no-obsolete -locations none)
if [ "${4:-}" = --plurals-only ]; then options+=(-pluralonly); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$catalogue" "$work/copy.ts"
# Every source of the wizard, in whichever of its folders it lives.
mapfile -t files < <(find "$sources" -name '*.cpp' -o -name '*.h' | sort)
out=$("$lupdate" "${options[@]}" "${files[@]}" -ts "$work/copy.ts" 2>&1)
echo "$out"
# A text lupdate found that the catalogue has no finished translation for is left unfinished.
if grep -q 'type="unfinished"' "$work/copy.ts"; then
  grep -B3 'type="unfinished"' "$work/copy.ts" | grep '<source>' >&2
  echo "check-translations: these texts of the wizard are not translated in $(basename "$catalogue"); run the update_translations target and translate them" >&2
  exit 1
fi
