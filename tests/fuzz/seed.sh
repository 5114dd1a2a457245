#!/usr/bin/env bash
# Writes the fuzzers' seed inputs: seed.sh TOOL CORPUS_DIR, where TOOL is a built velm-tool
# and CORPUS_DIR gets one folder per fuzzer (fuzz_NAME). Each seed_NAME.sh beside this file
# is run with the same two arguments.
set -euo pipefail
tool=$1
corpus=$2
here=$(dirname "$0")
mkdir -p "$corpus"
for script in "$here"/seed_*.sh; do
  [ -e "$script" ] || continue
  bash "$script" "$tool" "$corpus"
done
