// The program started in environments that lack something it needs: a settings folder it
// cannot make, no Documents folder, no Japanese font, no display. Each start ends as a
// player can understand (a box or one line on stderr saying what is missing and where the
// files went) and writes nothing it should not.
#include "tests/game/play/play_demo.h"

namespace play {
namespace {

// A player who clicks through the logo and stays at the title, captured there as "title".
Session ToTheTitle() { return Session(PastTheLogo().When("title", 20).Capture("title").After(2).Quit()); }

std::string Documents(Machine& m) { return m.Root() + "/home/Documents"; }

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(folder, ignored)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Lines of the debug output that hold the text.
int LinesWith(const std::string& debug, const std::string& text) {
    std::istringstream in(debug);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
}

// --- the settings folder ---

// What stands in the Documents folder where the settings folder should be made.
std::function<void(Machine&)> Blocking(const std::string& leaf) {
    return [leaf](Machine& m) { WriteFile(Documents(m) + "/" + leaf, "in the way"); };
}

// The box that names the folder that cannot be made, and the end before anything was
// written: beside the program only the program, in Documents only what stood there.
std::vector<Observation> RefusedSettingsFolder(const std::string& leaf) {
    return {ExitsWith(1),
            Custom("the box names the settings folder",
                   [](Machine& m, const Outcome& out) {
                       EXPECT_NE(out.FindBox({"エラー", "Error: 無効なディレクトリ名です。(" + Documents(m) +
                                                            "/quorrin/velm_trial/)"}),
                                 nullptr);
                   }),
            Custom("nothing written", [leaf](Machine& m, const Outcome&) {
                EXPECT_EQ(Names(m.ProgramFolder()), std::vector<std::string>{"velm"});
                EXPECT_EQ(ReadText(Documents(m) + "/" + leaf), "in the way");
                EXPECT_EQ(Names(Documents(m)), std::vector<std::string>{"quorrin"});
                EXPECT_FALSE(fs::exists(m.Root() + "/home/.config"));
            })};
}

// Play as usual, with the settings and saves beside the program and one line saying so.
std::vector<Observation> SettingsBesideTheProgram() {
    return {ExitsWith(0), Captured("title"),
            Custom("one line says where the settings are kept",
                   [](Machine& m, const Outcome& out) {
                       const std::string folder = m.ProgramFolder();
                       const std::string kept =
                           "the settings and saves are kept in \"" + folder.substr(0, folder.size() - 1) + "\"";
                       EXPECT_EQ(LinesWith(out.debug, kept), 1);
                   }),
            Custom("velm.ini and save00.dat beside the program", [](Machine& m, const Outcome&) {
                EXPECT_TRUE(fs::exists(m.ProgramFolder("velm.ini")));
                EXPECT_TRUE(fs::exists(m.ProgramFolder("save00.dat")));
                EXPECT_TRUE(fs::is_directory(m.ProgramFolder("save")));
                EXPECT_FALSE(fs::exists(Documents(m) + "/quorrin"));
            })};
}

std::vector<Row> SettingsFolderRows() {
    std::vector<Row> rows;
    for (const char* leaf : {"quorrin", "quorrin/velm_trial"}) {
        std::string name = std::string(leaf) == "quorrin" ? "QuorrinIsAFile" : "VelmTrialIsAFile";
        rows.emplace_back(name, DataForm::Archives, std::vector<Start>{{ToTheTitle(), RefusedSettingsFolder(leaf)}},
                          Blocking(leaf));
    }
    rows.emplace_back("NoHome", DataForm::Archives, std::vector<Start>{{ToTheTitle(), SettingsBesideTheProgram()}},
                      [](Machine& m) {
                          for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME"})
                              m.SetEnvironment(name, std::nullopt);
                      });
    rows.emplace_back("DocumentsIsAFile", DataForm::Archives,
                      std::vector<Start>{{ToTheTitle(), SettingsBesideTheProgram()}}, [](Machine& m) {
                          WriteFile(m.Root() + "/home/papers", "a file");
                          m.SetEnvironment("XDG_DOCUMENTS_DIR", m.Root() + "/home/papers");
                      });
    rows.emplace_back("DocumentsLinkLoop", DataForm::Archives,
                      std::vector<Start>{{ToTheTitle(), SettingsBesideTheProgram()}}, [](Machine& m) {
                          fs::create_symlink("loop", m.Root() + "/home/loop");
                          m.SetEnvironment("XDG_DOCUMENTS_DIR", m.Root() + "/home/loop");
                      });
    return rows;
}

// --- fonts ---

const std::string kMissingFonts = "fonts-ipafont-mincho and fonts-ipafont-gothic";

// A fontconfig configuration of the machine's own with these font folders (none: no font).
std::function<void(Machine&)> FontConfiguration(std::vector<std::string> folders) {
    return [folders](Machine& m) {
        std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
        for (const std::string& folder : folders) conf += "  <dir>" + folder + "</dir>\n";
        conf += "  <cachedir>" + m.Out("fontcache") + "</cachedir>\n</fontconfig>\n";
        WriteFile(m.Out("fonts.conf"), conf);
        m.SetEnvironment("FONTCONFIG_FILE", m.Out("fonts.conf"));
    };
}

// A folder of the machine's own holding one installed font that has no kana: whatever
// Latin faces the system has.
std::function<void(Machine&)> LatinFontsOnly() {
    return [](Machine& m) {
        const std::string folder = m.Out("latin");
        fs::create_directories(folder);
        for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
                                "/usr/share/fonts/opentype/urw-base35"}) {
            std::error_code ignored;
            for (const auto& e : fs::directory_iterator(dir, ignored))
                if (e.path().extension() == ".ttf" || e.path().extension() == ".otf")
                    fs::create_symlink(e.path(), folder + "/" + e.path().filename().string(), ignored);
        }
        ASSERT_FALSE(Names(folder).empty()) << "no Latin font installed";
        FontConfiguration({folder})(m);
    };
}

// The line about the missing fonts, once, and the game going on to its title.
std::vector<Observation> NamesTheMissingFonts() {
    return {ExitsWith(0), Brightness("title", 10, 255),
            Custom("one line names the fonts", [](Machine&, const Outcome& out) {
                EXPECT_EQ(LinesWith(out.debug, kMissingFonts), 1);
                EXPECT_EQ(LinesWith(out.debug, "cannot draw Japanese text"), 1);
            })};
}

std::vector<Row> FontRows() {
    std::vector<Row> rows;
    rows.emplace_back("NoFontConfiguration", DataForm::Archives,
                      std::vector<Start>{{ToTheTitle(), NamesTheMissingFonts()}}, FontConfiguration({}));
    rows.emplace_back("LatinFontsOnly", DataForm::Archives, std::vector<Start>{{ToTheTitle(), NamesTheMissingFonts()}},
                      LatinFontsOnly());
    rows.emplace_back(
        "JapaneseFonts", DataForm::Archives,
        std::vector<Start>{{ToTheTitle(), {ExitsWith(0), Custom("no word of fonts", [](Machine&, const Outcome& out) {
                                               EXPECT_EQ(LinesWith(out.debug, kMissingFonts), 0);
                                           })}}});
    return rows;
}

// --- the display ---

// No display and no headless run: the window cannot be shown, which is said at once.
std::vector<Row> DisplayRows() {
    std::vector<Row> rows;
    Session start = ToTheTitle();
    start.Frames(120);  // a window shown nowhere would end here, with 0
    rows.emplace_back("NoDisplay", DataForm::Archives,
                      std::vector<Start>{{start, {ExitsWith(1), DebugSays("エラー: SDL video: no display")}}},
                      [](Machine& m) {
                          for (const char* name : {"VELM_HEADLESS", "SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
                              m.SetEnvironment(name, std::nullopt);
                      });
    return rows;
}

class Environment : public ::testing::TestWithParam<Row> {};
TEST_P(Environment, SaysWhatIsMissing) { PlayRow(GetParam()); }
INSTANTIATE_TEST_SUITE_P(SettingsFolder, Environment, ::testing::ValuesIn(SettingsFolderRows()), RowName());
INSTANTIATE_TEST_SUITE_P(Fonts, Environment, ::testing::ValuesIn(FontRows()), RowName());
INSTANTIATE_TEST_SUITE_P(Display, Environment, ::testing::ValuesIn(DisplayRows()), RowName());

}  // namespace
}  // namespace play
