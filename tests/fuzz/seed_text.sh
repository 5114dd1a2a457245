#!/usr/bin/env bash
# Seeds for fuzz_text: a little Shift-JIS.
set -euo pipefail
mkdir -p "$2/fuzz_text"
printf 'abc\x82\xa0\xb1' > "$2/fuzz_text/sjis"
