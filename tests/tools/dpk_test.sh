#!/usr/bin/env bash
# velm-tool dpk end to end: create in every version and packing, list's exact format, cat as
# the engine looks members up, extract, archives inside archives, folders, and the refusals.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/src/bgm" "$work/src/a/b/c" "$work/src/se"
printf 'hello' > "$work/src/bgm/b01.ogg"
seq 1 40000 > "$work/src/a/b/c/seq.txt"
head -c 5000 /dev/urandom > "$work/src/se/noise.wav"
: > "$work/src/empty.bin"
printf '%020d' 7 > "$work/src/abcdefghijklmnopqrst"

for spec in "5 none" "5 zlib" "6 none" "6 zlib" "6 lzss"; do
  set -- $spec
  for scramble in "" --scramble; do
    out="$work/v$1$2$scramble.dpk"
    "$tool" dpk create --version "$1" --compress "$2" $scramble "$out" "$work/src"
    [ "$("$tool" dpk list "$out" | wc -l)" -eq 5 ] || fail "list of $out"
    "$tool" dpk cat "$out" 'A\B/C\SEQ.TXT' | cmp - "$work/src/a/b/c/seq.txt" || fail "cat of $out"
    rm -rf "$work/x"
    "$tool" dpk extract "$out" "$work/x"
    diff -r "$work/src" "$work/x" || fail "extract of $out"
  done
done

# The list format: PATH<TAB>SIZE<TAB>OFFSET, depth first in entry order.
mkdir -p "$work/small/bgm" "$work/small/se"
printf 'aaaa' > "$work/small/bgm/a.ogg"
printf 'bb' > "$work/small/se/b.ogg"
"$tool" dpk create --compress none "$work/small.dpk" "$work/small"
expected=$(printf 'bgm/a.ogg\t4\t2048\nse/b.ogg\t2\t4096')
[ "$("$tool" dpk list "$work/small.dpk")" = "$expected" ] || fail "list format"

# Missing and damaged members: a message, nothing on stdout, exit 1.
if "$tool" dpk cat "$work/v6zlib.dpk" nothere >"$work/out" 2>"$work/err"; then fail "cat of a missing member"; fi
[ ! -s "$work/out" ] && [ -s "$work/err" ] || fail "cat of a missing member: output"
cp "$work/v6zlib.dpk" "$work/damaged.dpk"
offset=$("$tool" dpk list "$work/damaged.dpk" | awk -F'\t' '$1 == "a/b/c/seq.txt" { print $3 }')
printf 'XXXXXXXXXXXXXXXXXXXX' | dd of="$work/damaged.dpk" bs=1 seek=$((offset + 100)) conv=notrunc status=none
if "$tool" dpk cat "$work/damaged.dpk" a/b/c/seq.txt >"$work/out" 2>"$work/err"; then fail "cat of a damaged member"; fi
[ ! -s "$work/out" ] && grep -q damaged "$work/err" || fail "cat of a damaged member: output"
printf '\x01\x07abcd' > "$work/v7.dpk"
if "$tool" dpk list "$work/v7.dpk" >"$work/out" 2>"$work/err"; then fail "list of version 7"; fi
[ ! -s "$work/out" ] || fail "list of version 7: output"

# Archives inside archives, and folders as archives.
cp "$work/v6lzss.dpk" "$work/src/a/inner.dpk"
"$tool" dpk create "$work/outer.dpk" "$work/src"
"$tool" dpk cat "$work/outer.dpk:a/inner.dpk" bgm/b01.ogg | cmp - "$work/src/bgm/b01.ogg" || fail "nested cat"
"$tool" dpk cat "$work/src" BGM/B01.OGG | cmp - "$work/src/bgm/b01.ogg" || fail "folder cat"
"$tool" dpk cat "$work/src:A/INNER.DPK" se/noise.wav | cmp - "$work/src/se/noise.wav" || fail "folder nested cat"
[ -z "$("$tool" dpk list "$work/src")" ] || fail "folder list is empty"

# Version 5 refusals and LZSS with version 5.
mkdir -p "$work/long"
printf 'x' > "$work/long/abcdefghijklmnopqrstu"
if "$tool" dpk create --version 5 "$work/l.dpk" "$work/long" 2>"$work/err"; then fail "21-byte name"; fi
grep -q '20 bytes' "$work/err" || fail "21-byte name message"
mkdir -p "$work/space"
printf 'x' > "$work/space/a b"
if "$tool" dpk create --version 5 "$work/l.dpk" "$work/space" 2>/dev/null; then fail "name with a space"; fi
if "$tool" dpk create --version 5 --compress lzss "$work/l.dpk" "$work/small" 2>/dev/null; then fail "v5 lzss"; fi
"$tool" dpk create --version 6 "$work/l.dpk" "$work/space"

# Extract refuses member paths that leave the target folder: a hand-made archive whose
# folder is named "..", holding the member "x" (3 entries, 6 bytes of names).
{
  printf '\x00\x06\x03\x00\x06\x00\x00\x00'
  printf '\x00\x00\x00\x80\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00'
  printf '\x01\x00\x00\x80\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00'
  printf '\x04\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00'
  printf '\x00..\x00x\x00'
  head -c $((2048 - 62)) /dev/zero
  printf '!'
  head -c 2047 /dev/zero
} > "$work/evil.dpk"
[ "$("$tool" dpk list "$work/evil.dpk")" = "$(printf '../x\t1\t2048')" ] || fail "hand-made archive"
if "$tool" dpk extract "$work/evil.dpk" "$work/target/in" 2>"$work/err"; then fail "extract of .."; fi
grep -q 'leaves' "$work/err" || fail "extract of .. message"
[ ! -e "$work/target/x" ] || fail "extract wrote outside"
# Members compressed already are stored by the default options: by extension (.ogg, .png,
# .jpg) or by first bytes. 100000 zero bytes take 49 sectors stored and one packed, so the
# offset of the member after each tells. Text members are still packed.
mkdir -p "$work/packed"
for name in a.png b.jpg c.ogg d.bin e.txt f.zzz; do head -c 100000 /dev/zero > "$work/packed/$name"; done
{ printf '\x89PNG'; head -c 100000 /dev/zero; } > "$work/packed/d.bin"
{ printf 'OggS'; head -c 100000 /dev/zero; } > "$work/packed/f.zzz"
"$tool" dpk create "$work/packed.dpk" "$work/packed"
"$tool" dpk list "$work/packed.dpk" | awk -F'\t' '
  NR > 1 { sectors[prev] = ($3 - offset) / 2048 } { prev = $1; offset = $3 }
  END { for (n in sectors) print n, sectors[n] }' | sort > "$work/sectors"
expected=$(printf 'a.png 49\nb.jpg 49\nc.ogg 49\nd.bin 49\ne.txt 1')
[ "$(cat "$work/sectors")" = "$expected" ] || fail "stored members: $(cat "$work/sectors")"
# A real Ogg Vorbis member plays from an archive made with the default options.
mkdir -p "$work/snd/bgm"
sox -n -r 22050 -c 1 -b 16 "$work/tone.wav" synth 0.5 sine 440
oggenc -Q -s 1 -o "$work/snd/bgm/x.ogg" "$work/tone.wav"
"$tool" dpk create "$work/snd.dpk" "$work/snd"
"$tool" sound play "$work/snd.dpk" bgm/x.ogg "$work/x.wav" || fail "Ogg member of a default archive"
[ "$(stat -c %s "$work/x.wav")" -gt 40000 ] || fail "Ogg member of a default archive: output"
echo "dpk tool: ok"
