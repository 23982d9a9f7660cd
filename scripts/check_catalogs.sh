#!/usr/bin/env bash
# check_catalogs.sh: fails when a text the programs show has no translation in a language's
# catalog (po/<domain>/<lang>.po), when a translation is fuzzy or its format does not match its
# English, and when a catalog holds a text the code no longer uses. The texts are what xgettext
# finds in calls of Translate, Tr and Translatable: the game's (domain kestrix) in game/, net/ and
# platform/, the settings program's (kestrix_setup) in setup/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
sources() {
  case $1 in
    kestrix) echo "$root"/game/*.cpp "$root"/platform/*.cpp "$root"/net/*.cpp ;;
    kestrix_setup) echo "$root"/setup/*.cpp ;;
    *) echo "no sources known for the text domain $1" >&2; return 1 ;;
  esac
}
failed=0
for po in "$root"/po/*/*.po; do
  domain=$(basename "$(dirname "$po")")
  name=$domain/$(basename "$po")
  # shellcheck disable=SC2046
  xgettext --from-code=UTF-8 --language=C++ --keyword=Translate --keyword=Tr:1 --keyword=Translatable \
    -o "$work/kestrix.pot" $(sources "$domain")
  if ! stats=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1); then
    echo "$name: $stats"; failed=1; continue
  fi
  echo "$name: ${stats##*$'\n'}"
  if grep -Eq 'untranslated|fuzzy' <<<"$stats"; then echo "$name: every text needs a finished translation"; failed=1; fi
  msgcmp "$po" "$work/kestrix.pot" 2>"$work/missing" || { sed "s|^|$name: |" "$work/missing"; failed=1; }
  msgcmp --use-untranslated "$work/kestrix.pot" "$po" 2>"$work/unused" ||
    { echo "$name: texts the code no longer uses:"; sed "s|^|  |" "$work/unused"; failed=1; }
done
exit $failed
