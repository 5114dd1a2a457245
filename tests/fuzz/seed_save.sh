#!/usr/bin/env bash
# Seeds for fuzz_save: a slot file with a thumbnail header, blocks, a backlog text and
# variables; the tail of one behind "S"; a "save00.dat" with both lists.
set -euo pipefail
dir="$2/fuzz_save"
mkdir -p "$dir"
zeros() { head -c "$1" /dev/zero; }
block() { printf "$1"; zeros $((32 - $2)); }  # a kind byte and a name, 32 bytes in all
tail() {
  block '\x02EV01A' 6
  block '\x01c0101' 6
  block '\x01BGM01' 6
  block '\x02SE_RAIN' 8
  block '\x00' 1
  printf '\x96\xe9\x82\xcc\x95\xb6\0\0'
  printf 'BAR\0\x03\0\0\0FOO\0\xff\xff\xff\xff\x95\xcf\x90\x94\0\x00\x00\x00\x80\0'
}
{
  printf '\0\0\0\0'
  printf '\x82\xcd\x82\xb6\x82\xdf\x82\xc4'; zeros 28
  printf '\xea\x07\x0c\x00\x06\x00\x13\x00\x07\x00\x2a\x00\x05\x00\xe7\x03'
  printf '\x39\x00\x00\x00'
  printf '\x28\0\0\0\x8c\0\0\0\x69\0\0\0\x01\0\x20\0'; zeros 24
  head -c 58800 /dev/zero | tr '\0' '\x40'; zeros 6736
  tail
} > "$dir/slot"
{ printf 'S'; tail; } > "$dir/tail"
{
  printf '\x05\0\0\0'
  printf '\xd8\x9a\xce\x57'; zeros 124
  printf '\xa0\x60'; zeros 126
  printf '\x80\x40'; zeros 2045; printf '\x01'
  printf 'SCENE01\0\0EV01\0ev02\0\0'
} > "$dir/system"
