#!/usr/bin/env bash
# Seeds for fuzz_ini and fuzz_input_script: a settings file and an input script.
set -euo pipefail
mkdir -p "$2/fuzz_ini" "$2/fuzz_input_script"
printf '; notes\r\n[velm]\r\nFullScreen = 1\r\nFontName="\x82\x6c\x82\x72 x"\r\nBaseColor=1,2\r\n[x]\r\ny\r\n' > "$2/fuzz_ini/sjis"
printf '\xff\xfe[\x00v\x00]\x00\n\x00a\x00=\x00b\x00' > "$2/fuzz_ini/utf16"
printf '0: mouse=400,300\n2: key=Return,"Left Shift" buttons=L # c\n3: wheel=-1 char="a b"\n5: key= buttons=\n' > "$2/fuzz_input_script/script"
printf 'when title: buttons=L\nwhen none: buttons=\nwhen page 1 +2: key=Return capture\n+1: key=\nwhen choice 2: menu=40000\n30: key=F12\n' > "$2/fuzz_input_script/when"
