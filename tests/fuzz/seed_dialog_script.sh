#!/usr/bin/env bash
# Seeds for fuzz_dialog_script: scripts that use every action on every kind of control.
set -euo pipefail
out=$2/fuzz_dialog_script
mkdir -p "$out"
printf '7: set 3="名前"; set 4="12"; scroll 5=lineup; set 6=1; set 8=1; set 9="a"; press 1\n' > "$out/all_kinds"
printf '7: set 10=0; scroll 11=pagedown; set 11=400; focus 3; focus 9; dblclick 9; press 12; press 13\n9: press 2\n7: press 2\n' > "$out/lines"
printf '7: set kNamedEdit="名前"; set kNamedCombo="y"; focus kNamedEdit; press kNoSuch; press IDCANCEL\n7: press IDOK\n' > "$out/names"
