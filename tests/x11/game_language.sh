#!/usr/bin/env bash
# game_language.sh <kestrix> <screenshot-dir>: the real game under Xvfb speaks the player's
# language: English under an English locale, the game's own Russian under a Russian one (a locale
# this machine need not have generated), and Russian again when kestrix.ini says Language=ru on an
# English desktop. The texts it drew (KESTRIX_TEXT_LOG) must be the catalog's; the menu, the about
# screen (which names the readme in the player's language) and the match are kept as screenshots.
# Run inside with_x_server.sh xvfb 640x480.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); shots=$2
folder=$(dirname "$game")
mkdir -p "$shots"
work=$(mktemp -d); trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && import -window root "$shots/language-failure.png" 2>/dev/null; exit 1; }
xset r off 2>/dev/null || true
ln -s "$folder/base" "$work/base"
cd "$work"

source "$here/game_screen.sh"
keep() { cp "$work/$1.png" "$shots/language-$1.png"; }

menu_text='rgb(150,100,125)'
match_text='rgb(100,200,50)'

about_text='rgb(128,200,128)'

english=("New game" "Players: 1" "Exit" "Lives:8" "Ammo:lots" "Weapon:Gun" "Want to know more? Read readme.en.txt!")
russian=("Новая игра" "Кол-во игроков: 1" "Выход" "Жизни:8" "Патроны:Много" "Пушка:Гашетка"
         "И вообще, хотите знать больше? Читайте readme.txt!")

# play <name> <LANG> <Language key or empty> <english|russian>
play() {
  local name=$1 lang=$2 setting=$3 want=$4
  printf '[Settings]\r\nPlayers=1\r\nBots=0\r\nGraph=1\r\n' >kestrix.ini
  [ -n "$setting" ] && printf 'Language=%s\r\n' "$setting" >>kestrix.ini
  rm -f "$work/texts"
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$lang" KESTRIX_TEXT_LOG="$work/texts" \
    "$game" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  wait_for "menu-$name" 200x80+270+110 "$menu_text" "menu ($name)"
  sleep 0.5; shot "menu-$name"; keep "menu-$name"
  click_menu 380 235
  wait_for "about-$name" 600x200+40+130 "$about_text" "about screen ($name)"
  sleep 0.5; shot "about-$name"; keep "about-$name"
  hold Escape 0.3
  wait_for "menu-$name" 200x80+270+110 "$menu_text" "menu after the about screen ($name)"
  click_menu 400 150
  wait_for "match-$name" 160x14+0+0 "$match_text" "match ($name)"
  sleep 1.0; shot "match-$name"; keep "match-$name"
  hold Escape 0.3
  wait_for "menu-again-$name" 200x80+270+110 "$menu_text" "menu after Esc ($name)"
  click_menu 380 412
  ended "exit ($name)"
  iconv -f CP1251 -t UTF-8 "$work/texts" >"$work/texts.utf8" || fail "the text log ($name) is not Windows-1251"
  local -n expected=$want
  local other=russian; [ "$want" = russian ] && other=english
  local -n unexpected=$other
  local text
  for text in "${expected[@]}"; do
    grep -qxF "$text" "$work/texts.utf8" || fail "$name: \"$text\" was not drawn; the game drew: $(tr '\n' '|' <"$work/texts.utf8")"
  done
  for text in "${unexpected[@]}"; do
    ! grep -qxF "$text" "$work/texts.utf8" || fail "$name: \"$text\" was drawn in the wrong language"
  done
  echo "$name: $want, $(wc -l <"$work/texts.utf8") distinct texts drawn"
}

play english en_US.UTF-8 "" english
play russian ru_RU.UTF-8 "" russian
play setting en_US.UTF-8 ru russian
echo "the game speaks the player's language"
