#!/usr/bin/env bash
# Seeds for fuzz_archive: small archives of each version, packing and scramble, and one
# archive inside another, made with velm-tool.
set -euo pipefail
tool=$1
out=$2/fuzz_archive
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/bgm" "$work/src/se/x"
printf 'music music music music music music\n' > "$work/src/bgm/b01.ogg"
printf 'abcabcabcabcabcabcabcabc' > "$work/src/se/x/y.wav"
: > "$work/src/empty.txt"
head -c 200 /dev/zero | tr '\0' 'z' > "$work/src/z.bin"
for spec in "5 none" "5 zlib" "6 none" "6 zlib" "6 lzss"; do
  set -- $spec
  "$tool" dpk create --version "$1" --compress "$2" "$out/v$1_$2.dpk" "$work/src"
  "$tool" dpk create --version "$1" --compress "$2" --scramble "$out/v$1_$2_scrambled.dpk" "$work/src"
done
cp "$out/v6_lzss.dpk" "$work/src/inner.dpk"
"$tool" dpk create "$out/nested.dpk" "$work/src"
