#!/usr/bin/env bash
# Writes the fuzzers' seed inputs: seed.sh TOOL CORPUS_DIR, where TOOL is a built velm-tool
# and CORPUS_DIR gets one folder per fuzzer.
set -euo pipefail
tool=$1
corpus=$2
mkdir -p "$corpus/fuzz_text"
printf 'abc\x82\xa0\xb1' > "$corpus/fuzz_text/sjis"
: "$tool"
