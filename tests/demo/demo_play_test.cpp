// The velm program of this build started on the demo data, as `./run.sh play` starts it
// without a display: headless, from its own folder (the data in "../data/"), with a home of
// its own, clicking through the pages. The start script runs, the game ends by itself, and
// the player's files are written: the settings, and the system data with the prologue
// marked seen ("REPR").
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/demo/demo_player.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoPlay, TheProgramRunsTheStartScriptOnTheDemoData) {
    namespace fs = std::filesystem;
    std::string home = ::testing::TempDir() + "demo_play_" + std::to_string(getpid());
    fs::remove_all(home);
    fs::create_directories(home);
    std::string settings = home + "/Documents/quorrin/velm_trial";
    // The player clicks through the brand logo and the title into the story, then every
    // fourth frame: every page end goes on.
    {
        std::ofstream input(home + "/input.txt");
        input << demo_player::ToTheStory(false, "mouse=100,100\n");
        for (int click = 0; click < 5000; ++click) input << "+3: buttons=L\n+1: buttons=\n";
    }
    std::string command = "env -u VELM_INPUT -u VELM_ANSWERS -u VELM_DIALOGS HOME='" + home + "' XDG_CONFIG_HOME='" +
                          home + "/.config' XDG_DOCUMENTS_DIR='" + home +
                          "/Documents' VELM_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                          "VELM_MAX_FRAMES=20000 VELM_INPUT='" +
                          home + "/input.txt' VELM_BOX_LOG='" + home + "/boxes.log' '" VELM_PROGRAM_PATH "' 2>'" +
                          home + "/stderr.txt'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(home + "/stderr.txt");
    EXPECT_EQ(ReadAll(home + "/boxes.log"), "");
    EXPECT_TRUE(fs::exists(settings + "/velm.ini"));
    // "save00.dat": the page-read set starts at byte 260; its last byte's lowest bit is the
    // prologue-seen mark.
    std::string system = ReadAll(settings + "/save00.dat");
    ASSERT_GE(system.size(), 2308u);
    EXPECT_EQ(static_cast<uint8_t>(system[260 + 2047]) & 1, 1) << "the prologue ran to its REPR";
    fs::remove_all(home);
}

}  // namespace
