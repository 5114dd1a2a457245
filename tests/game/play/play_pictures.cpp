// Every screen that shows a picture, with that picture in each format a player's artwork
// comes in: a small game made by the test whose pictures are each one or two colours of
// their own, the screen's pictures in the row's format and all others PNG. Each row reaches
// its screen as a player does and looks at the pixels where the screen draws them.
#include <map>

#include "tests/game/play/play_demo.h"
#include "tests/game/play/play_pictures.h"
#include "tests/game/play/play_scenario.h"

namespace play {
namespace {

// The gallery's pictures by member base name; the archive is "system" for "SYSTEM" only.
const std::map<std::string, PictureDesign>& Gallery() {
    static const std::map<std::string, PictureDesign> pictures = {
        {"SYSTEM", {800, 816, 0x3c6e9a}},
        {"brand", {800, 600, 0xe0c040}},
        // The background above, every item frame below.
        {"title/title", {800, 1184, 0x304878, 600, 0xd07030}},
        {"title/rm_base1", {800, 600, 0x58a060}},
        {"title/rm_base2", {800, 600, 0x58a060}},
        {"title/rm_base3", {800, 600, 0x58a060}},
        {"title/rm_base4", {800, 600, 0x58a060}},
        {"title/rm_parts", {112, 168, 0xc03870}},
        // A page above, its buttons' frames below.
        {"title/cg_p1", {800, 680, 0x806040, 600, 0x40b0c0}},
        {"title/cg_thumb1", {280, 210, 0xb0d050}},
        {"title/s_p1", {800, 680, 0x604080, 600, 0xe09090}},
        {"title/s_thumb1", {280, 210, 0x50c890}},
        {"title/backlogface", {48, 96, 0xf0a020}},
        {"thumb/BGB", {140, 105, 0x20c0e0}},
        {"BGX0000", {800, 600, 0x7080c0}},
        {"N000100", {360, 600, 0xc05050}},
        {"BGB0000", {800, 600, 0x907050}},
        {"ed01", {800, 600, 0xa050b0}},
        {"select/selbg", {800, 600, 0x406030}},
        {"turnbg", {800, 600, 0x8090a0}},
        {"select/SEL_A_0", {170, 300, 0xd0b070}},
        {"select/SEL_B_0", {170, 300, 0xd0b070}},
        {"select/SEL_C_0", {170, 300, 0xd0b070}},
        {"select/SEL_D_0", {170, 300, 0xd0b070}},
        {"select/SEL_A_1", {170, 300, 0x70b0d0}},
        {"select/SEL_B_1", {170, 300, 0x70b0d0}},
        {"select/SEL_C_1", {170, 300, 0x70b0d0}},
        {"select/SEL_D_1", {170, 300, 0x70b0d0}},
        {"select/SEL_AB_0", {356, 300, 0xd0b070}},
        {"select/SEL_AB_1", {356, 300, 0x70b0d0}},
        {"select/SEL_CD_0", {356, 300, 0xd0b070}},
        {"select/SEL_CD_1", {356, 300, 0x70b0d0}},
    };
    return pictures;
}

// A page with a background, a character and a voiced line; the route screen; the last
// page and the ending roll. Every key of the judge table leads to the last page. The
// configuration is the second game's: its menu place, its album entry unlocked by the
// first page's picture and showing it, its face for the voice.
const char* GalleryScript() {
    return ".GRP BGX0000\n"
           ".CHR N000100\n"
           "@N001\n"
           "【ナオ】\n"
           "「一枚目の絵です。」\n"
           "\n"
           ".SSL TURN1\n"
           "\n"
           ".LAB FIN\n"
           ".GRP BGB0000\n"
           "最後の一枚。\n"
           "\n"
           ".END\n";
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Writes the gallery's archives into the machine's data folder: the subjects in the
// format, every other picture PNG. The system sounds are the demo's.
bool InstallGallery(Machine& m, const std::vector<std::string>& subjects, PictureFormat format) {
    const std::string work = m.Out("gallery");
    const std::string system = work + "/system", script = work + "/script", sound = work + "/sound";
    for (const std::string& d : {system, script, sound + "/se"}) fs::create_directories(d);
    for (const auto& [name, design] : Gallery()) {
        const bool subject = std::find(subjects.begin(), subjects.end(), name) != subjects.end();
        const PictureFormat as = subject ? format : PictureFormat::Png;
        const std::vector<uint8_t> file = EncodeDesign(design, as);
        EXPECT_FALSE(file.empty()) << name;
        WriteFile((name == "SYSTEM" ? system : script) + "/" + name + InfoOf(as).extension, Text(file));
    }
    WriteFile(script + "/_start.txt", ToSjis(GalleryScript()));
    WriteFile(script + "/config.xml", ToSjis(HarbourConfig()));
    std::string jumps;
    for (int key = 0; key < 20; ++key) jumps += "FIN\n";
    WriteFile(script + "/iv.txt", jumps);
    WriteFile(sound + "/se/none.txt", "-");
    const std::string tool = VELM_TOOL_PATH, demo = VELM_DEMO_DATA;
    bool ok = true;
    for (const char* wav : {"SUBMIT.WAV", "CANCEL.WAV"})
        ok = ok && Shell(tool + " dpk cat " + demo + "/system.dpk " + wav + " > " + system + "/" + wav);
    ok = ok && Shell(tool + " dpk create " + m.Data("system.dpk") + " " + system) &&
         Shell(tool + " dpk create " + m.Data("script.dpk") + " " + script) &&
         Shell(tool + " dpk create " + m.Data("sound.dpk") + " " + sound);
    EXPECT_TRUE(ok) << "packing the gallery";
    return ok;
}

// A place of a screen and the picture shown there: its upper colour (or its lower one),
// drawn at a level over another picture's colour (level 256: alone).
struct Spot {
    int x, y;
    std::string picture;
    bool lower = false;
    std::string under = "";
    int level = 256;
};

// The colour a player sees at the spot when the subjects are in the format.
uint32_t Expected(const Spot& s, const std::vector<std::string>& subjects, PictureFormat format) {
    auto shown = [&](const std::string& name, bool lower) -> uint32_t {
        if (name.empty()) return 0;
        const PictureDesign& d = Gallery().at(name);
        const bool subject = std::find(subjects.begin(), subjects.end(), name) != subjects.end();
        return ShownColour(subject ? format : PictureFormat::Png, lower ? d.lower : d.colour);
    };
    const uint32_t over = shown(s.picture, s.lower), under = shown(s.under, false);
    uint32_t mixed = 0;
    for (int shift : {16, 8, 0})
        mixed |= static_cast<uint32_t>((Channel(over, shift) * s.level + Channel(under, shift) * (256 - s.level)) / 256)
                 << shift;
    return mixed;
}

// The pixel of the quick save's thumbnail (slot 91) at x, y from the top.
Observation ThumbnailColour(int x, int y, uint32_t rgb) {
    return Custom("the quick save's thumbnail", [=](Machine& m, const Outcome&) {
        const std::string file = ReadText(m.Slot(91));
        ASSERT_GE(file.size(), 100u + 140 * 105 * 4) << "no quick save";
        const uint32_t p = Le(file, 100 + (static_cast<size_t>(104 - y) * 140 + x) * 4, 3);
        for (int shift : {16, 8, 0})
            EXPECT_LE(std::abs(static_cast<int>(Channel(p, shift)) - static_cast<int>(Channel(rgb, shift))), 10)
                << std::hex << p << " for " << rgb;
    });
}

// The title menu at the place of "config.xml" (the second game's).
POINT Item(int item) { return MenuItem(POINT{kHarbourMenuX, kHarbourMenuY}, kItemPitch * item); }
POINT Extras(int item) { return MenuItem(POINT{kHarbourMenuX, kHarbourMenuY}, kExtrasSheet[item].offsetY); }

// A new game read with Ctrl held up to its first page, ten frames into its wait.
Input FirstPage() {
    return PastTheLogo().When("title").Click(Item(TI_START)).Hold("\"Left Ctrl\"").When("page 1", 0).Release().After(9);
}
// On from the first page to the turn title, which holds (and shows no state) from about
// 150 frames after the click, and to the route screen.
Input ToTheTurnTitle() { return FirstPage().Click(400, 160); }
Input ToTheRoute() { return ToTheTurnTitle().When("choice 4", 10); }
// A route card taken: the last page (a picture without a character) waits.
Input ToTheLastPage() { return ToTheRoute().Click(RouteCard("A")).When("page 3", 10); }
// The last page read on: the ending roll holds.
Input ToTheEnding() { return ToTheLastPage().Click(400, 160).When("ending", 10); }
// Through the extras menu's item.
Input ToTheExtras(int item) {
    return PastTheLogo().When("title").Click(Item(TI_EXTRAS)).When("title").Click(Extras(item));
}

// A screen: the pictures it shows, how the player gets there (the input takes the picture
// as "shot") and where its pictures land on it.
struct Screen {
    const char* name;
    std::vector<std::string> subjects;
    Input input;
    std::vector<Spot> spots;
    bool thumbnail = false;          // the quick save's thumbnail is looked at too
    std::vector<Input> before = {};  // earlier starts
};

std::vector<Screen> Screens() {
    const std::string bg = "BGX0000";
    const POINT saveButton = SideButton(MessageWindow::kQuickSave);
    // clang-format off
    return {
        // The logo's picture in its hold (the frame count is the logo's own).
        {"Logo", {"brand"}, Input().Move(0, 400, 300).At(100).Capture("shot"), {{400, 300, "brand"}}},
        {"Title", {"title/title"}, PastTheLogo().When("title", 10).Capture("shot"),
         {{600, 100, "title/title"}, {Item(TI_START).x, Item(TI_START).y, "title/title", true}}},
        // The extras items in the title items' places 0, 1 and 5; place 2 shows the background.
        {"Extras", {"title/title"}, PastTheLogo().When("title").Click(Item(TI_EXTRAS)).When("title", 10).Capture("shot"),
         {{Item(0).x, Item(0).y, "title/title", true},
          {Item(2).x, Item(2).y, "title/title"},
          {600, 100, "title/title"}}},
        {"Manual", {"title/rm_base1", "title/rm_parts"},
         PastTheLogo().When("title").Click(Item(TI_MANUAL)).When("none", 20).Capture("shot"),
         {{100, 100, "title/rm_base1"}, {586, 558, "title/rm_parts"}}},
        {"Album", {"title/cg_p1", "title/cg_thumb1"}, ToTheExtras(EI_ALBUM).When("album", 20).Capture("shot"),
         {{100, 100, "title/cg_p1"}, {710, 566, "title/cg_p1", true}, {165, 222, "title/cg_thumb1"}}},
        {"Replay", {"title/s_p1", "title/s_thumb1"}, ToTheExtras(EI_REPLAY).When("replay", 20).Capture("shot"),
         {{100, 100, "title/s_p1"}, {710, 566, "title/s_p1", true}, {165, 222, "title/s_thumb1"}}},
        // An earlier start sees the picture that unlocks the album's entry.
        {"CgView", {"BGX0000"}, ToTheExtras(EI_ALBUM).When("album", 10).Click(165, 222).After(20).Capture("shot"),
         {{400, 300, "BGX0000"}}, false, {FirstPage().Quit()}},
        {"StoryPictureAndCharacter", {bg, "N000100"}, FirstPage().Capture("shot"),
         {{100, 100, bg}, {480, 200, "N000100"}}},
        {"BacklogFace", {"title/backlogface"},
         FirstPage().Click(SideButton(MessageWindow::kBacklog)).When("backlog", 10).Capture("shot"),
         {{48, 24, "title/backlogface", false, bg, 192}}},
        {"YesNoBox", {"SYSTEM"},
         FirstPage().Click(SideButton(MessageWindow::kQuickLoad)).When("box", 10).Capture("shot"),
         {{120, 215, "SYSTEM", false, bg, 128}}},
        {"Notice", {"SYSTEM"}, FirstPage().Click(saveButton).When("box", 10).Capture("shot"),
         {{130, 360, "SYSTEM", false, bg, 128}}},
        // A picture with a character is not a GRP scene: the last page's is.
        {"SaveThumbnail", {"thumb/BGB", "BGB0000"}, ToTheLastPage().Click(saveButton).When("box", 10).Capture("shot"),
         {}, true},
        // The turn title shows no state: it is taken a number of frames after the click.
        {"TurnTitle", {"turnbg"}, ToTheTurnTitle().After(190).Capture("shot"), {{100, 100, "turnbg", false, "", 255}}},
        {"RouteScreen", {"select/selbg", "select/SEL_A_0", "select/SEL_D_0"}, ToTheRoute().Capture("shot"),
         {{400, 100, "select/selbg"},
          {Centre(kRouteOptions[0].hit).x, Centre(kRouteOptions[0].hit).y, "select/SEL_A_0"},
          {Centre(kRouteOptions[3].hit).x, Centre(kRouteOptions[3].hit).y, "select/SEL_D_0"}}},
        {"EndingRoll", {"ed01"}, ToTheEnding().Capture("shot"), {{400, 300, "ed01", false, "", 255}}},
    };
    // clang-format on
}

// The quick save's thumbnail is the "thumb/" picture when the archive holds it as a TIFF
// or PNG, else the picture on the screen.
bool ThumbFromThumbPicture(PictureFormat format) {
    const std::string extension = InfoOf(format).extension;
    return extension == ".tif" || extension == ".png";
}

// No picture is missing or refused on the way: no error in a box or in the debug output.
std::vector<Observation> EndsWithoutErrors() {
    return {ExitsWith(0), ShowsNo({"Error"}), ShowsNo({"エラー"}),
            Custom("no error reported", [](Machine&, const Outcome& out) {
                EXPECT_EQ(out.debug.find("Error"), std::string::npos) << out.debug;
            })};
}

Row RowOf(const Screen& screen, PictureFormat format) {
    std::vector<Start> starts;
    for (const Input& earlier : screen.before) starts.push_back({Session(earlier), EndsWithoutErrors()});
    std::vector<Observation> expect = EndsWithoutErrors();
    for (const Spot& s : screen.spots)
        expect.push_back(Colour("shot", s.x, s.y, Expected(s, screen.subjects, format), 10));
    if (screen.thumbnail) {
        const Spot scene{10, 52, ThumbFromThumbPicture(format) ? "thumb/BGB" : "BGB0000"};
        expect.push_back(ThumbnailColour(scene.x, scene.y, Expected(scene, screen.subjects, format)));
    }
    starts.push_back({Session(Input(screen.input).After(2).Quit()), expect});
    const std::vector<std::string> subjects = screen.subjects;
    return Row(std::string(screen.name) + "_" + InfoOf(format).name, DataForm::None, starts,
               [subjects, format](Machine& m) { InstallGallery(m, subjects, format); });
}

std::vector<Row> PictureRows() {
    std::vector<Row> rows;
    for (const Screen& screen : Screens())
        for (const PictureFormatInfo& info : kPictureFormats) rows.push_back(RowOf(screen, info.format));
    return rows;
}

class ScreenPictures : public ::testing::TestWithParam<Row> {};

TEST_P(ScreenPictures, ShowTheirColours) { PlayRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryFormat, ScreenPictures, ::testing::ValuesIn(PictureRows()), RowName());

}  // namespace
}  // namespace play
