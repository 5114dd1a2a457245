#!/usr/bin/env bash
# Seeds for fuzz_xml: small config files of the kind the game reads, in Shift-JIS with
# CR LF line ends (the bytes are written out so that no converter is needed).
set -euo pipefail
dir="$2/fuzz_xml"
mkdir -p "$dir"
{
  printf '<?xml version="1.0" encoding="Shift_JIS"?>\r\n'
  printf '<!-- \x89\xc4\x8b\xf3\x82\xcc\x96\xf1\x91\xa9 \x90\xdd\x92\xe8 -->\r\n'
  printf '<config>\r\n'
  printf '  <system>\r\n'
  printf '    <name first="\x8d\x82\x90\xa3" last="\x97I\x93l"/>\r\n'
  printf '    <title menu="520,300"/>\r\n'
  printf '    <ending credit="12"/>\r\n'
  printf '    <bgm mode="title" name="BGM01"/>\r\n'
  printf '    <bgm mode="cgmode" name="BGM12"/>\r\n'
  printf '    <chr><pos name="a" x="-40"/><pos name="*" x="400"/></chr>\r\n'
  printf '    <chl><pos name="C" x="120"/></chl>\r\n'
  printf '    <backlog><face chr="HARUKA" number="0"/></backlog>\r\n'
  printf '  </system>\r\n'
  printf '  <cgalbum width="140" height="105" thumbsize="150,115" exit="680,540,100,40,0,600,100,600">\r\n'
  printf '    <page>\r\n'
  printf '      <cg pos="40,60" flag="EV01A">EV01A,EV01B</cg>\r\n'
  printf '    </page>\r\n'
  printf '  </cgalbum>\r\n'
  printf '  <sceneplay width="140" height="105">\r\n'
  printf '    <page><cg pos="40,60" flag="SCENE01">\x82\xcd\x82\xb6\x82\xdf\x82\xc4\x82\xcc\x89\xc4</cg></page>\r\n'
  printf '  </sceneplay>\r\n'
  printf '</config>\r\n'
} > "$dir/config.xml"
{
  printf '<!DOCTYPE config [\r\n'
  printf '  <!-- \x96\xbc\x91O -->\r\n'
  printf '  <!ENTITY hero "\xd5\xb3\xc4">\r\n'
  printf '  <!ENTITY both \x27&hero;&amp;&hero;\x27>\r\n'
  printf ']>\r\n'
  printf '<config><system><name first="&hero;" last="&both;"/></system>\r\n'
  printf '<text><![CDATA[a < b ]] &lt; ]]></text>&#65;&nobody;</config>\r\n'
} > "$dir/entities.xml"
{
  printf '<?xml version="1.0"?>\r\n'
  printf '<config>\r\n'
  printf '  <message>\r\n'
  printf '    \x88\xea\x8ds\x96\xda\r\n'
  printf '      \x93\xf1\x8ds\x96\xda  \r\n'
  printf '  </message>\r\n'
  printf '  <empty/><a b=\x271\x27 c="&lt;2" b="dup"/>\r\n'
  printf '</config>\r\n'
} > "$dir/text.xml"
