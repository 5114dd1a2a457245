// The text, voice and page commands run headless through whole script runs: where text
// starts, the names put in once, long text cut, the voice lines next to a message, the
// backlog, the page end's advance rule with skip and auto mode, the side buttons, hiding
// the window, SED in and out of a replay.
#include <gtest/gtest.h>

#include "game/data/save_slots.h"
#include "game/story/commands_story.h"
#include "game/window/text_element.h"
#include "sound/sound.h"
#include "tests/game/story_fixture.h"

namespace {

using namespace story_test;
using TextScript::ScriptStateNode;

// Fixture for runs that need someone to click. Play hands every frame to the clicker, which
// presses at page ends and records how many waits it met and on which pages. Tests that need their
// own timing install a policy, call the clicker from it and use RunText directly. The clicker
// keeps its counts from one run to the next, so a test that compares them over several runs
// assigns a new one first.
class StoryTextTest : public StoryStage {
protected:
    void SetUp() override {
        StoryStage::SetUp();
        UseArchive({});
    }
    // Plays the script with the clicker at every page end.
    int Play(const std::string& script) {
        // Replaces whatever policy was set, so a test with its own policy must not go through
        // Play. The clicker is reached through this, so assigning a new one to the member takes
        // effect at once.
        player.policy = [this](uint64_t, Player& p) { clicker.Step(p); };
        return RunText(script);
    }
    PageClicker clicker;
};

TEST_F(StoryTextTest, PagesWaitForAClickAndFillTheBacklog) {
    EXPECT_EQ(Play("あいう\n\nえお\n\n"), 0);
    EXPECT_EQ(BacklogTexts(), (std::vector<std::u16string>{u"あいう", u"えお"}));
    EXPECT_EQ(clicker.waits, 2);
    EXPECT_EQ(IsPageRead(0), 1);
    EXPECT_EQ(IsPageRead(1), 1);
    EXPECT_EQ(CurrentPage, 2);
}

TEST_F(StoryTextTest, ASpeakersNameStartsOnTheFirstLineAndNarrationOnTheSecond) {
    // The third case contains the name brackets but opens with a speech quote, so it counts as
    // narration and starts on the second line.
    struct Case {
        const char* script;
        bool firstLine, secondLine;
    } cases[] = {{"【太郎】「やあ」\n\n", true, false}, {"やあ\n\n", false, true}, {"「【】」\n\n", false, true}};
    for (const Case& c : cases) {
        bool first = false, second = false;
        Probe page(SN_PAGE, [&](ScriptStateNode* node, StoryCommand real) {
            TextScript::DxMessView2* view = StoryWindow()->GetView();
            // The two rectangles cover the first and second text lines, with the gap from 30 to 36
            // left out. They are sampled before the page command runs, while the finished text is
            // still in the view.
            first = mess_fixture::Inked(view, RECT{0, 0, 700, 30});
            second = mess_fixture::Inked(view, RECT{0, 36, 700, 66});
            return real(node);
        });
        Play(c.script);
        EXPECT_EQ(first, c.firstLine) << c.script;
        EXPECT_EQ(second, c.secondLine) << c.script;
    }
}

TEST_F(StoryTextTest, HeroNamesArePutInOnceAndLongTextIsCutAtACharacter) {
    std::string longLine;
    for (int i = 0; i < 1100; ++i) longLine += "あ";
    std::string pairAtTheEdge;
    for (int i = 0; i < 1022; ++i) pairAtTheEdge += "あ";
    pairAtTheEdge += "#1";  // a name of one surrogate pair: the 1023rd and 1024th units
    // The limit is 1023 UTF-16 units. The 1100-character line is cut to 1023. In the last case
    // 1022 characters plus a surrogate pair would need 1024, and since half a pair must not be
    // kept, the whole pair goes and 1022 remain. The full-width ＃1 and the unknown #3 stay as they
    // are.
    struct Case {
        const char* family;
        const char* given;
        std::string line;
        std::u16string shown;
    } cases[] = {
        {"山田", "太郎", "は＃1#1#2です", u"は＃1山田太郎です"},
        {"#2", "花子", "あ#1", u"あ#2"},  // a name is not expanded again
        {"山田", "太郎", "あ#3#", u"あ#3#"},
        {"山田", "太郎", longLine, std::u16string(1023, u'あ')},
        {"\xF0\xA0\x80\x8B", "太郎", pairAtTheEdge, std::u16string(1022, u'あ')},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that entry 0 is this case's message.
        Game().Run.BacklogList.clear();
        SetHeroName(Game().SystemData.HeroFamilyName, platform::Utf8ToUtf16(c.family).c_str());
        SetHeroName(Game().SystemData.HeroGivenName, platform::Utf8ToUtf16(c.given).c_str());
        Play(c.line + "\n\n");
        ASSERT_EQ(Game().Run.BacklogList.size(), 1u) << c.line.substr(0, 20);
        EXPECT_EQ(Game().Run.BacklogList[0].text, c.shown) << c.line.substr(0, 20);
    }
    // A family name of 63 units put in many times is cut at the buffer too.
    SetHeroName(Game().SystemData.HeroFamilyName, std::u16string(63, u'山').c_str());
    Game().Run.BacklogList.clear();
    std::string many = "あ";
    // The full text would be 1 + 40 * 63 = 2521 units. After the first character 1022 units are
    // left, which is 16 whole names and 14 units of the seventeenth, so the cut falls inside a
    // name.
    for (int i = 0; i < 40; ++i) many += "#1";
    Play(many + "\n\n");
    ASSERT_EQ(Game().Run.BacklogList.size(), 1u);
    EXPECT_EQ(Game().Run.BacklogList[0].text, u"あ" + std::u16string(1022, u'山'));
}

TEST_F(StoryTextTest, AVoiceNextToAMessagePlaysWithItAndOthersAtOnce) {
    std::vector<int> voiceAtMessage, voiceAfterMessage;
    std::vector<int> voiceAtWav;
    // Sampling on both sides of the real command tells a voice started by the message from one
    // that was already playing.
    Probe message(SN_MESSAGE, [&](ScriptStateNode* node, StoryCommand real) {
        voiceAtMessage.push_back(IsStreamPlaying(GetChannelKey(kVoiceChannel)));
        ScriptStateNode* next = real(node);
        voiceAfterMessage.push_back(IsStreamPlaying(GetChannelKey(kVoiceChannel)));
        return next;
    });
    Probe wav(SN_WAV, [&](ScriptStateNode* node, StoryCommand real) {
        voiceAtWav.push_back(IsStreamPlaying(GetChannelKey(kVoiceChannel)));
        return real(node);
    });
    Play("@V01\nあ\n\n");
    EXPECT_EQ(voiceAtMessage, std::vector<int>{0}) << "the VOI before a message waits for it";
    EXPECT_EQ(voiceAfterMessage, std::vector<int>{1});
    // Without this the voice of the last script could still be playing and be counted in the next
    // one.
    StopAllSounds();
    // Between two messages of a page the voice waits for the second.
    voiceAtMessage.clear();
    voiceAfterMessage.clear();
    Play("あ\n@V01\nい\n\n");
    EXPECT_EQ(voiceAfterMessage, (std::vector<int>{0, 1}));
    StopAllSounds();
    // The three WAV commands serve as sampling points: before the voice, after it has started, and
    // after 00 has stopped it.
    Play(".WAV b01\n@V01\n.WAV b01\n@00\n.WAV b01\n");
    EXPECT_EQ(voiceAtWav, (std::vector<int>{0, 1, 0})) << "between commands at once; 00 stops it";
}

TEST_F(StoryTextTest, TheBacklogKeepsTheVoiceOfTheMessageInUpperCase) {
    // A voice line counts for the message whether it stands before or after it. 00 leaves the
    // entry without a voice, except in the fourth case, where V01 came first and the later 00 does
    // not replace it.
    struct Case {
        const char* script;
        std::u16string voice;
    } cases[] = {
        {"@v01\nあ\n\n", u"V01"}, {"あ\n@V01\n\n", u"V01"},
        {"@00\nあ\n\n", u""},     {"@V01\nあ\n@00\n\n", u"V01"},  // the one before wins
        {"あ\n\n", u""},
    };
    for (const Case& c : cases) {
        Game().Run.BacklogList.clear();
        Play(c.script);
        ASSERT_EQ(Game().Run.BacklogList.size(), 1u) << c.script;
        EXPECT_EQ(Game().Run.BacklogList[0].voice, c.voice) << c.script;
    }
}

TEST_F(StoryTextTest, TheBacklogKeepsTheLast60Messages) {
    std::string script;
    for (int i = 1; i <= 61; ++i) script += "あ" + std::to_string(i) + "\n\n";
    Play(script);
    // With 61 messages the oldest is dropped, so the list starts at the second.
    ASSERT_EQ(Game().Run.BacklogList.size(), 60u);
    EXPECT_EQ(Game().Run.BacklogList.front().text, u"あ2");
    EXPECT_EQ(Game().Run.BacklogList.back().text, u"あ61");
}

TEST_F(StoryTextTest, APageEndWithoutAMessageGoesOnAndStillSnapshots) {
    std::vector<bool> saveGrayedAtWaits;
    player.policy = [&](uint64_t, Player& p) {
        // Sampled before the clicker acts and with no button held, so the value is that of the
        // wait itself and not of the frame that leaves it.
        if (WaitingAtPageEnd() && !p.buttons) saveGrayedAtWaits.push_back(app.m_menu.IsGrayed(ID_SAVE));
        clicker.Step(p);
    };
    // Grayed beforehand, so that finding it enabled at the wait shows the wait's own doing, and
    // finding it gray afterwards shows that it was put back.
    app.m_menu.Gray(ID_SAVE, true);
    EXPECT_EQ(RunText(".PST a = 1\n\n.PST a = 2\nあ\n\n.PST a = 3\n"), 0);
    EXPECT_EQ(clicker.pages, std::vector<int>{2}) << "only the page with text waits";
    ASSERT_FALSE(saveGrayedAtWaits.empty());
    EXPECT_FALSE(saveGrayedAtWaits[0]) << "saving is offered during the wait";
    EXPECT_TRUE(app.m_menu.IsGrayed(ID_SAVE));
    // The snapshot dates from the end of the page with text; a = 3 was set after it and is not
    // included.
    EXPECT_EQ(ValueIn(VariableSnapshot(), u"a"), 2);
}

TEST_F(StoryTextTest, TheSkipButtonSkipsReadPagesAndStopsAtAnUnreadOne) {
    // Pages 1..4, each with text; the skip button is clicked at the first wait.
    const std::string script = "あ\n\nい\n\nう\n\nえ\n\n";
    // In the second case the button is pressed at page 1, pages 2 and 3 are read and pass without
    // a wait, and page 4 is unread and stops the skipping, giving waits {1, 4}.
    struct Case {
        std::vector<int> read;
        int stopAtUnread;
        std::vector<int> waits;
    } cases[] = {
        {{1}, 1, {1, 2, 3, 4}},  // skipping stops at page 2 at once
        {{1, 2, 3}, 1, {1, 4}},  // read pages go by themselves
        {{}, 1, {1, 2, 3, 4}},   // the button is hidden on an unread page: nothing
        {{}, 0, {1}},            // without the setting everything is skipped
    };
    for (const Case& c : cases) {
        // Clears the read marks of the previous case, but also the session, so the archives, the
        // parts picture and the screen must be put back before the next run. The marks of this
        // case are set after it for the same reason.
        ResetGameState();
        Game().Session.ScriptArchive = Game().Session.SoundArchive = archive.Get();
        Game().Session.PartsPicture = parts.Get();
        Game().Session.ScreenView = screen;
        GameSettings.m_bStopSkipAtUnread = static_cast<uint8_t>(c.stopAtUnread);
        for (int page : c.read) SetPageRead(page);
        clicker = PageClicker();
        // Waits are counted from 0: the first is answered on the skip button, later ones with a
        // click away from the buttons, which simply advances.
        clicker.firstPress = [](int wait) { return wait == 0 ? ButtonPoint(MessageWindow::kSkip) : kAwayPoint; };
        Play(script);
        EXPECT_EQ(clicker.pages, c.waits) << c.read.size() << " read, setting " << c.stopAtUnread;
    }
}

TEST_F(StoryTextTest, AutoModeAdvancesTwiceTheAutoWaitAfterTheTextAndAClickEndsIt) {
    SetAutoWait(3);  // 600 ms
    uint32_t textDone = 0;
    std::vector<uint32_t> pageLeft;
    Probe message(SN_MESSAGE, [&](ScriptStateNode* node, StoryCommand real) {
        ScriptStateNode* next = real(node);
        // The message command returns when its text is finished, so the page's time is measured
        // from there and leaves typing out.
        textDone = platform::TimeGetTime();
        return next;
    });
    Probe page(SN_PAGE, [&](ScriptStateNode* node, StoryCommand real) {
        ScriptStateNode* next = real(node);
        pageLeft.push_back(platform::TimeGetTime() - textDone);
        return next;
    });
    clicker.firstPress = [](int wait) { return wait == 0 ? ButtonPoint(MessageWindow::kAuto) : kAwayPoint; };
    Play("あ\n\nい\n\nう\n\n");
    EXPECT_EQ(clicker.waits, 1) << "pages 2 and 3 go by themselves";
    ASSERT_EQ(pageLeft.size(), 3u);
    // Page 1 is left out because it ended with the click on the auto button, not by the timer.
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(pageLeft[i], 1200u);
        // Twice 600 ms is 1200 ms; up to three frames of 16 ms are allowed on top, so 1248 ms at
        // most.
        EXPECT_LE(pageLeft[i], 1200u + 3 * 16u);
    }

    // A left click during the timed wait turns auto off: that page then waits.
    clicker = PageClicker();
    clicker.firstPress = [](int wait) { return wait == 0 ? ButtonPoint(MessageWindow::kAuto) : kAwayPoint; };
    int framesSinceAuto = -1;
    player.policy = [&](uint64_t, Player& p) {
        if (Game().Modes.AutoMode && framesSinceAuto < 0) framesSinceAuto = 0;
        // Thirty frames of about 16 ms are some 480 ms, well short of the 1200 ms wait, so page 2
        // cannot have gone on by itself before the click. The equality makes it happen once, and
        // the return keeps the clicker from overwriting the press.
        if (framesSinceAuto >= 0 && ++framesSinceAuto == 30) {
            p.mouse = kAwayPoint;
            p.buttons = 1;
            return;
        }
        clicker.Step(p);
    };
    pageLeft.clear();
    RunText("あ\n\nい\n\nう\n\n");
    // All three pages waited, while the undisturbed run above waited on the first alone.
    EXPECT_EQ(clicker.pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Game().Modes.AutoMode, 0);
}

TEST_F(StoryTextTest, EscapeOrARightClickHidesTheWindowUntilTheNextClick) {
    // At the only page end: right click (hides), right click (shows, still waiting), left
    // click (advances).
    std::vector<std::string> seen;
    int step = 0;
    player.policy = [&](uint64_t, Player& p) {
        // Each press is held for one frame and released in the next, so that every one counts as a
        // new click.
        if (p.buttons) {
            p.buttons = 0;
            return;
        }
        MessageWindow* w = StoryWindow();
        if (!w || !WaitingAtPageEnd()) return;
        seen.push_back(w->IsVisible() ? "shown" : "hidden");
        // Bit 2 is the right button and bit 1 the left one. After these three, further waits get a
        // left click.
        static const uint8_t kPresses[] = {2, 2, 1};
        p.buttons = step < 3 ? kPresses[step++] : 1;
    };
    RunText("あ\n\nい\n\n");
    // Each entry is a frame before a press; the first page advanced after the third.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "shown");
    EXPECT_EQ(seen[1], "hidden");
    EXPECT_EQ(seen[2], "shown");
    EXPECT_EQ(Game().Run.BacklogList.size(), 2u) << "the left click went on to the second page";
}

TEST_F(StoryTextTest, SedWaitsAndEndsTheRunOnlyInAReplay) {
    // Outside a replay SED does nothing visible: both messages appear and the single wait is the
    // page end. In a replay the wait is at SED itself and the run ends there, so the second
    // message never comes.
    struct Case {
        int replay;
        size_t messages;
        int waits;
    } cases[] = {{0, 2, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        Game().Run.BacklogList.clear();
        clicker = PageClicker();
        SceneReplayActive = c.replay;
        Play("あ\n.SED\nい\n\n");
        EXPECT_EQ(Game().Run.BacklogList.size(), c.messages) << c.replay;
        EXPECT_EQ(clicker.waits, c.waits) << c.replay;
        EXPECT_EQ(IsPageRead(0), c.replay ? 0 : 1) << "SED marks nothing read";
        // The first case marks page 0 as read, and the second expects it unread, so the state has
        // to be reset between them. The session's pointers are lost with it and are set again.
        ResetGameState();
        Game().Session.ScriptArchive = Game().Session.SoundArchive = archive.Get();
        Game().Session.PartsPicture = parts.Get();
        Game().Session.ScreenView = screen;
    }
}

TEST_F(StoryTextTest, TheQuickSaveButtonSavesAndTheWaitGoesOn) {
    clicker.firstPress = [](int wait) { return wait == 0 ? ButtonPoint(MessageWindow::kQuickSave) : kAwayPoint; };
    Play("あ\n\nい\n\n");
    // The result is one lower than the slot number that GetSaveSlotPath takes, hence the - 1 here
    // and not in the path below.
    EXPECT_EQ(FindQuickSaveSlot(), kQuickSaveFirstSlot - 1);
    SlotFileContents contents;
    ASSERT_TRUE(ReadSlotFile(GetSaveSlotPath(kQuickSaveFirstSlot), &contents, nullptr));
    // The button was pressed at the first page's wait, so the save resumes at page 0.
    EXPECT_EQ(contents.resumePage, 0);
}

TEST_F(StoryTextTest, ANewFontWhileTypingOrWaitingDrawsTheTextAgain) {
    // The script has 15 characters, so typing takes about 600 ms, or some 37 frames, and the fifth
    // frame is safely in the middle of it.
    SetMessageSpeed(3);  // 40 ms a character: typing lasts a while
    int framesTyping = 0;
    bool inkedAtWait = false, relaidAtWait = false;
    player.policy = [&](uint64_t, Player& p) {
        // MessageOnScreen is 0 until the text is complete. The order of the tests matters: the
        // window may not exist yet when it is asked for, and the counter comes last so that it
        // counts frames with a visible window.
        if (Game().Modes.MessageOnScreen == 0 && Game().Scene.SceneRoot && StoryWindow() &&
            StoryWindow()->IsVisible() && ++framesTyping == 5)
            Game().Modes.RedrawFlags |= RF_RELAYOUT;  // the font face changed in the settings
        if (WaitingAtPageEnd() && !relaidAtWait && !p.buttons) {
            // Returning without calling the clicker keeps the page waiting, so the redraw has at
            // least one frame to happen before the check below.
            relaidAtWait = true;
            Game().Modes.RedrawFlags |= RF_RELAYOUT;
            return;
        }
        if (relaidAtWait && WaitingAtPageEnd() && !p.buttons && !inkedAtWait) {
            inkedAtWait = mess_fixture::Inked(StoryWindow()->GetView(), RECT{0, 36, 700, 66});
            EXPECT_EQ(Game().Modes.RedrawFlags & RF_RELAYOUT, 0) << "the wait drew the text again";
        }
        clicker.Step(p);
    };
    RunText("あいうえおかきくけこさしすせそ\n\n");
    // Laying the text out again, while typing or waiting, must not add the message to the backlog
    // a second time.
    EXPECT_EQ(BacklogTexts(), std::vector<std::u16string>{u"あいうえおかきくけこさしすせそ"}) << "no second entry";
    EXPECT_TRUE(inkedAtWait);
    EXPECT_EQ(clicker.waits, 1);
    EXPECT_EQ(Game().Modes.RedrawFlags & RF_RELAYOUT, 0);
}

TEST_F(StoryTextTest, ADebugJumpCutsToBlackAndGoesToTheLabel) {
    struct Case {
        int debug;
        const char16_t* label;
        std::vector<std::u16string> texts;
    } cases[] = {
        {1, u"THERE", {u"あ", u"う"}},
        {0, u"THERE", {u"あ", u"い", u"う"}},  // only with the debug option
        {1, u"NOWHERE", {u"あ"}},              // a label that does not exist ends the run
    };
    for (const Case& c : cases) {
        OptionDebug = c.debug;
        Game().Run.BacklogList.clear();
        clicker = PageClicker();
        player.policy = [this](uint64_t, Player& p) { clicker.Step(p); };
        // Compiled and run by hand, not through RunText, because the test has to set the group's
        // jump label and request flag. A new group for each case keeps a request left over from
        // the last one out.
        ScriptStateGroup_App group;
        Compile(&group, ".GRP BGA0000\nあ\n\n.GRP BGB0000\nい\n\n.LAB THERE\nう\n\n");
        std::u16string label = c.label;
        std::copy(label.begin(), label.end(), group.DebugJumpLabel);
        // The jump is asked for while the first page waits.
        Probe page(SN_PAGE, [&group](ScriptStateNode* node, StoryCommand real) {
            // Set before the real page command runs, so the request is already there when its wait
            // begins.
            if (node->m_nPage == 1) group.DebugJumpPending = 1;
            return real(node);
        });
        group.Run(-1);
        EXPECT_EQ(BacklogTexts(), c.texts) << c.debug << " " << platform::Utf16ToUtf8(label);
        // With the debug option on, the request is used up even if the label is not found; with it
        // off, the flag stays set and the run plays through.
        EXPECT_EQ(group.DebugJumpPending, c.debug ? 0 : 1);
    }
    // The option is a global that would carry over into later tests.
    OptionDebug = 0;
}

TEST_F(StoryTextTest, AClickWhileTheVoicePlaysEndsAutoModeYetThePageGoesOnUnlessClickedAgain) {
    SetAutoWait(3);  // 600 ms
    struct Case {
        bool secondClick;
        std::vector<int> waits;
    } cases[] = {{false, {1, 3}}, {true, {1, 2, 3}}};
    for (const Case& c : cases) {
        clicker = PageClicker();
        clicker.firstPress = [](int wait) { return wait == 0 ? ButtonPoint(MessageWindow::kAuto) : kAwayPoint; };
        int voiceFrames = 0, sinceClick = -1;
        player.policy = [&](uint64_t, Player& p) {
            // On page 2 the voice plays: a click 10 frames into it, maybe another 20 later.
            if (Game().Modes.AutoMode && Game().Modes.MessageOnScreen &&
                IsStreamPlaying(GetChannelKey(kVoiceChannel)) && ++voiceFrames == 10) {
                p.buttons = 1;
                sinceClick = 0;
                return;
            }
            // The increment comes before the test of secondClick so that the count advances in
            // both cases; the branch below needs it.
            if (sinceClick >= 0 && ++sinceClick == 20 && c.secondClick) {
                p.buttons = 1;
                return;
            }
            // Releases the button and holds the clicker back up to frame 25 after the first click,
            // so that its own presses cannot be taken for the second click. If the page is already
            // waiting, the clicker takes over at once.
            if (sinceClick >= 0 && sinceClick < 25 && !WaitingAtPageEnd()) {
                p.buttons = 0;
                return;
            }
            clicker.Step(p);
        };
        RunText("あ\n\n@V01\nい\n\nう\n\n");
        EXPECT_EQ(clicker.pages, c.waits) << c.secondClick;
        EXPECT_EQ(Game().Modes.AutoMode, 0);
    }
}

}  // namespace
