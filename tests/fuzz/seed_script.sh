#!/usr/bin/env bash
# Seeds for fuzz_script: small Shift-JIS scripts and judge tables.
set -euo pipefail
dir="$2/fuzz_script"
mkdir -p "$dir"
# Text lines (あい, う), a page break, commands of every form, comments, a sharp line.
printf '\x82\xa0\x82\xa2\n\x82\xa4\n\n.GRP bg01 ev01\n.PST a = 5\n.PJP a < 10 L1\n.SEL L1 \x82\xa0\n@v001\n.RST a\n.END\n// c\n////d\n\x81\x94x\n\n.LAB L1\n.IVG 3\n' > "$dir/script"
printf '.JMP A\r\n\r\n.LAB A\r.WAV b\r\n\x82\xa0' > "$dir/crlf"
printf '\0%0127d.GRP A\n' 0 > "$dir/header"
{
  for i in $(seq 0 19); do printf 'L%d // fall-back\n' "$i"; done
  printf '#3\nGOOD\nA == 1\nB >= C\n// c\nD <> 2\nE << 3\nF <= 4\nG >> 5\nH > 6\n#4\nX\n'
} > "$dir/iv"
