// A second game for the program, made by the test: not the demo, but data that follows the
// same formats with other choices: archives of both versions with other compressions, its
// pictures in JPEG, TIFF, BMP and PNG, other names, its own "config.xml" (another title menu
// place, other hero names and positions), and a small script of two pages, a choice and an
// ending (or a script a row gives), with one voice line. Pictures come from ImageMagick, music
// and the voice from sox and oggenc, the archives from
// velm-tool; the window parts are the demo's own sheet, whose layout the game fixes.
#pragma once

#include <string>

#include "tests/game/play/play_fixture.h"

namespace play {

// Runs a shell command; true when it ended with 0.
inline bool Shell(const std::string& command) {
    return std::system(("( " + command + " ) >/dev/null 2>&1").c_str()) == 0;
}

// ImageMagick's output name for a picture: BMP files in the plain Windows 3 form.
inline std::string Written(const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0 ? "BMP3:" + path : path;
}

// The title menu of the second game: a column at the left, lower down.
constexpr int kHarbourMenuX = 60, kHarbourMenuY = 200;

inline const char* HarbourScript() {
    return "////　港の朝 ―― 試験用の小さな物語\n"
           ".GRP BGX0000\n"
           ".WAV HARBOR\n"
           "港に朝が来た。カモメの声が遠くに聞こえる。\n"
           "\n"
           ".GRP BGY0000\n"
           "【ナオ】\n"
           "「おはよう、#2。今日はどこへ行く？」\n"
           ".SEL SEA 海へ行く\n"
           ".SEL TOWN 町へ戻る\n"
           "\n"
           ".LAB SEA\n"
           ".GRP BGZ0000\n"
           "波の音だけが、ずっと続いていた。\n"
           "\n"
           ".END1\n"
           "\n"
           ".LAB TOWN\n"
           ".GRP BGW0000\n"
           "町はまだ眠っている。\n"
           "\n"
           ".END1\n";
}

inline const char* HarbourConfig() {
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
           "<config>\n"
           "  <system>\n"
           "    <name first=\"早瀬\" last=\"岬\"/>\n"
           "    <title menu=\"60,200\"/>\n"
           "    <ending credit=\"1\"/>\n"
           "    <bgm mode=\"title\" name=\"HARBOR\"/>\n"
           "    <bgm mode=\"cgmode\" name=\"HARBOR\"/>\n"
           "    <chr><pos name=\"*\" x=\"300\"/></chr>\n"
           "    <chl><pos name=\"*\" x=\"100\"/></chl>\n"
           "    <backlog><face chr=\"N\" number=\"0\"/></backlog>\n"
           "  </system>\n"
           "  <cgalbum width=\"140\" height=\"105\" thumbsize=\"140,105\" exit=\"660,548,100,36,220,600,220,640\"\n"
           "           prev=\"40,548,100,36,0,600,0,640\" next=\"150,548,100,36,110,600,110,640\">\n"
           "    <page><cg pos=\"95,170\" flag=\"BGX\">BGX0000</cg></page>\n"
           "  </cgalbum>\n"
           "  <sceneplay width=\"140\" height=\"105\" thumbsize=\"140,105\" exit=\"660,548,100,36,220,600,220,640\"\n"
           "             prev=\"40,548,100,36,0,600,0,640\" next=\"150,548,100,36,110,600,110,640\">\n"
           "    <page><cg pos=\"95,170\" flag=\"SEA\"/></page>\n"
           "  </sceneplay>\n"
           "</config>\n";
}

// The four backgrounds: name, format, colour. Their colours tell them apart on screen.
struct HarbourPicture {
    const char* member;
    const char* colour;
};
constexpr HarbourPicture kHarbourBackgrounds[] = {
    {"BGX0000.jpg", "#2050a0"},  // the harbour, blue
    {"BGY0000.tif", "#c08020"},  // the quay, amber
    {"BGZ0000.bmp", "#10a060"},  // the sea, green
    {"BGW0000.png", "#a02050"},  // the town, red
};

// The second game's one voice line: a second of a tone.
constexpr double kHarbourVoiceSeconds = 1.0;

// Writes the second game's three archives into the machine's data folder, with its own
// script or the one given; false (with a gtest failure) when a tool failed.
inline bool InstallHarbour(Machine& m, const std::string& scenario = HarbourScript()) {
    const std::string work = m.Out("harbour");
    const std::string system = work + "/system", script = work + "/script", sound = work + "/sound";
    for (const std::string& d : {system, script + "/title", sound + "/bgm", sound + "/se", sound + "/voice"})
        fs::create_directories(d);
    const std::string tool = VELM_TOOL_PATH;
    // The window parts, the system sounds and the title sheet of the demo, the sheet and the
    // parts in other formats.
    std::string demo = std::string(VELM_DEMO_DATA);
    bool ok = Shell(tool + " dpk extract " + demo + "/system.dpk " + work + "/demo_system") &&
              Shell(tool + " dpk cat " + demo + "/script.dpk title/title.png > " + work + "/title.png");
    ok = ok && Shell("cp " + work + "/demo_system/SUBMIT.WAV " + work + "/demo_system/CANCEL.WAV " + system) &&
         Shell("convert " + work + "/demo_system/SYSTEM.png -depth 8 -type TrueColorAlpha " + system + "/SYSTEM.tif") &&
         Shell("convert " + work + "/title.png -quality 90 " + script + "/title/title.jpg") &&
         Shell("convert -size 800x600 xc:'#f0f0e0' -fill '#203040' -draw 'rectangle 300,260 500,340' -type TrueColor " +
               Written(script + "/brand.bmp"));
    for (const HarbourPicture& p : kHarbourBackgrounds)
        ok = ok && Shell("convert -size 800x600 xc:'" + std::string(p.colour) +
                         "' -depth 8 -type TrueColor -quality 95 " + Written(script + "/" + p.member));
    ok = ok && Shell("sox -n -r 22050 -c 2 -b 16 " + work + "/harbor.wav synth 3 sine 330 vol 0.5") &&
         Shell("oggenc -Q -o " + sound + "/bgm/HARBOR.ogg " + work + "/harbor.wav") &&
         Shell("oggenc -Q -o " + sound + "/se/GULL.ogg " + work + "/harbor.wav") &&
         Shell("sox -n -r 22050 -c 1 -b 16 " + work + "/nao.wav synth " + std::to_string(kHarbourVoiceSeconds) +
               " sine 550 vol 0.5") &&
         Shell("oggenc -Q -o " + sound + "/voice/N001.ogg " + work + "/nao.wav");
    WriteFile(script + "/_start.txt", ToSjis(scenario));
    WriteFile(script + "/config.xml", ToSjis(HarbourConfig()));
    WriteFile(script + "/iv.txt", ToSjis("// 判定表はない\n"));
    EXPECT_TRUE(ok) << "making the second game's members";
    // The archives: the system and sound ones of version 5, the script one of version 6,
    // each with another way of storing its members.
    ok = ok && Shell(tool + " dpk create --version 5 --compress zlib " + m.Data("system.dpk") + " " + system) &&
         Shell(tool + " dpk create --version 6 --compress lzss --scramble " + m.Data("script.dpk") + " " + script) &&
         Shell(tool + " dpk create --version 5 --compress none " + m.Data("sound.dpk") + " " + sound);
    EXPECT_TRUE(ok) << "packing the second game's archives";
    return ok;
}

}  // namespace play
