// The player's files under faults: a disk that fills part-way through a write (a file-size
// limit in a child process), and a process killed at random moments of quick saves.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "tests/game/save_fixture.h"

namespace {

class SaveFaults : public SaveTest {
protected:
    // Runs body in a child process and returns its exit code (-1 when it was killed).
    template <typename Body>
    int InChild(Body body) {
        pid_t pid = fork();
        if (pid == 0) _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// With room for only a part of a file, every writer reports failure and the old file
// stays byte for byte.
TEST_F(SaveFaults, AFullDiskLeavesTheOldFilesWhole) {
    LiveVariables().Set(u"OLD", 1);
    SnapshotVariables();
    ASSERT_EQ(SaveToSlot(5, u"古い"), 1);
    ASSERT_EQ(QuickSave(), 1);
    Game().SystemData.SeenCgList.assign(200, u"EV01");
    ASSERT_TRUE(WriteSystemData());
    const std::string slot5 = ReadText(SlotFile(5)), slot91 = ReadText(SlotFile(91));
    const std::string system = ReadText(SystemFile());

    for (rlim_t limit : {rlim_t(0), rlim_t(1000), rlim_t(40000), rlim_t(65800)}) {
        int code = InChild([&] {
            signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
            rlimit r{limit, limit};
            setrlimit(RLIMIT_FSIZE, &r);
            LiveVariables().Set(u"NEW", 2);
            SnapshotVariables();
            Game().SystemData.SeenCgList.assign(20000, u"EV02");  // larger than every limit
            std::string error;
            int failures = 0;
            failures += SaveToSlot(5, u"新しい", &error) == 0 && !error.empty();
            failures += RewriteSlotComment(5, "x") == 0;
            failures += QuickSave() == 0;
            failures += !WriteSystemData();
            return failures;
        });
        EXPECT_EQ(code, 4) << limit;
        EXPECT_TRUE(ReadText(SlotFile(5)) == slot5) << limit;
        EXPECT_TRUE(ReadText(SlotFile(91)) == slot91) << limit;
        EXPECT_FALSE(SaveSlotExists(92)) << limit;
        EXPECT_TRUE(ReadText(SystemFile()) == system) << limit;
    }
}

// A child quick-saves and writes the system data in a loop and is killed at a random
// moment. Whatever moment it was, every slot and "save00.dat" is whole, the newest save is
// there, and the history holds consecutive saves, newest first (a move in progress leaves
// an empty slot, never a save missing between two others).
TEST_F(SaveFaults, AKilledQuickSaveLeavesNothingCutOrLost) {
    std::mt19937 random(91);
    LiveVariables().Set(u"ID", 0);
    SnapshotVariables();
    ASSERT_EQ(QuickSave(), 1);
    ASSERT_TRUE(WriteSystemData());
    int start = 1;
    for (int round = 0; round < 25; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            for (int id = start;; ++id) {
                LiveVariables().Set(u"ID", id);
                SnapshotVariables();
                Game().SystemData.LastSaveSlot = id % 99;
                if (!QuickSave() || !WriteSystemData()) _exit(1);
            }
        }
        usleep(2000 + random() % 20000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        std::vector<int> tags;
        for (int slot = 91; slot <= 99; ++slot) {
            if (!SaveSlotExists(slot)) continue;
            int tag = TagOf(SlotFile(slot));
            ASSERT_NE(tag, -1) << "slot " << slot << " is damaged in round " << round;
            tags.push_back(tag);
        }
        if (Exists(SystemFile())) {
            std::string bytes = ReadText(SystemFile());
            SystemDataContents read;
            ASSERT_TRUE(ParseSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &read, nullptr))
                << "round " << round;
        }
        ASSERT_FALSE(tags.empty());
        for (size_t i = 1; i < tags.size(); ++i) ASSERT_EQ(tags[i], tags[i - 1] - 1) << "round " << round;
        ASSERT_GE(tags[0], start - 1) << "the newest save went missing in round " << round;
        // The next round goes on from the newest save in the history; a "quick.dat" that
        // was not yet moved in is a save that did not happen, and the next one replaces it.
        start = tags[0] + 1;
        if (Exists(m_dir / "save/quick.old")) {
            EXPECT_NE(TagOf(m_dir / "save/quick.old"), -1);
        }
    }
}

}  // namespace
