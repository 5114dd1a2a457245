// The demo played through, one flow a row: what the player does (input script, dialog
// script, answers) and what the player then sees and keeps. Frames are 16 ms of the
// virtual clock unless a row says otherwise.
#include "tests/game/play/play_demo.h"

namespace play {
namespace {

using namespace demo;

// A first new game asks nothing; once the prologue has been read, the next new game asks
// whether to skip it.
Row PrologueSkipAskedOnTheSecondPlay(DataForm form) {
    return Row("PrologueSkipAskedOnTheSecondPlay", form,
               {{Session(ReadOn(PastTheLogo().Click(80, ItemX(), ItemY(kStart)), 100, 2400)).Frames(2500),
                 {ExitsWith(0), ShowsNo({"プロローグをスキップしますか？"})}},
                {Session(PastTheLogo().Click(80, ItemX(), ItemY(kStart)).Click(110, kYesX, kAnswerY)).Frames(300),
                 {ExitsWith(0), Shows({"(game)", "プロローグをスキップしますか？", "yes"})}}});
}

// Quick save from the window's button; quit; a new game's quick load button, answered
// yes, brings the saved page back exactly.
Row QuickSaveAndQuickLoad(DataForm form) {
    return Row("QuickSaveThenQuickLoad", form,
               {{Session(ToTheFourthPage().Click(520, kButtonX, ButtonY(kQuickSave))).Capture({kFourthPage}).Frames(700),
                 {ExitsWith(0), KeepsSlot(91), KeepsSlot(92, false)}},
                {Session(NewGame().Click(700, kButtonX, ButtonY(kQuickLoad)).Click(720, kYesX, kAnswerY))
                     .Capture({990})
                     .Frames(1000),
                 {ExitsWith(0), Shows({"(game)", "ロードしてもよろしいですか？", "yes"}), LikeEarlier(1, kFourthPage, 990)}}});
}

// The title's music over the same second of two starts: this one's level is within
// [low, high] times the earlier one's.
Observation MusicLevelBesideEarlier(size_t start, double low, double high) {
    return Custom("music level beside start " + std::to_string(start), [=](Machine& m, const Outcome& out) {
        ASSERT_GT(out.sound.rate, 0) << "no sound written";
        double before = m.Earlier(start).sound.Level(2.0, 3.0), now = out.sound.Level(2.0, 3.0);
        ASSERT_GT(before, 30.0) << "no music in the earlier start";
        EXPECT_GE(now, low * before);
        EXPECT_LE(now, high * before);
    });
}

std::vector<Row> FlowRows() {
    const std::string quitQuestion = "終了してもよろしいですか？";
    return {
        // The logo fades in from black, holds five seconds in silence, fades out; the
        // title fades in with its music.
        Row("BrandLogoThenTitle", DataForm::Archives,
            {{Session(Input().Move(0, 400, 300)).Capture({1, 64, 300, 470}).Frames(480).WithSound(),
              {ExitsWith(0), Brightness(1, 0, 20), Brightness(64, 150, 255), Brightness(300, 150, 255),
               Brightness(470, 25, 80), Differ(64, 470, 0.5), Sounds(0.5, 5, false), Sounds(7.2, 7.6, true),
               Keeps("velm.ini"),
               Keeps("save00.dat")}}}),
        // Clicks cut the logo short: full at once, then the hold and the fade end.
        Row("BrandLogoClickedThrough", DataForm::Archives,
            {{Session(PastTheLogo()).Capture({11, 35, kTitleShown}).Frames(kTitleShown + 1),
              {ExitsWith(0), Brightness(11, 150, 255), Brightness(35, 0, 20), Brightness(kTitleShown, 25, 80)}}}),
        // The title's last item ends the game, writing the settings and the system data.
        Row("QuitFromTheTitle", DataForm::Archives,
            {{Session(PastTheLogo().Click(80, ItemX(), ItemY(kQuit))).Capture({79, 400}).Frames(600),
              {ExitsWith(0), Captured(79), EndedBefore(400), Keeps("velm.ini"), Keeps("save00.dat"),
               ShowsNo({quitQuestion})}}}),
        // The menu's end item asks first: No goes on, Yes ends.
        Row("QuitFromTheMenuNoThenYes", DataForm::Archives,
            {{Session(PastTheLogo().Menu(80, kMenuExit).Menu(120, kMenuExit)).Answers("no,yes").Capture({110, 400}).Frames(600),
              {ExitsWith(0), Captured(110), EndedBefore(400), Shows({"終了", quitQuestion, "no"}),
               Shows({"終了", quitQuestion, "yes"}), Keeps("velm.ini")}}}),
        // Alt+Enter switches to full screen; the setting is kept, the next start is in full
        // screen and stays there, and switching back is kept too.
        Row("FullScreenToggledAndKept", DataForm::Archives,
            {{Session(PastTheLogo().Key(80, "\"Left Alt\",Return")).Frames(120), {ExitsWith(0), Ini("velm", "FullScreen", "1")}},
             {Session(PastTheLogo()).Frames(120), {ExitsWith(0), Ini("velm", "FullScreen", "1")}},
             {Session(PastTheLogo().Key(80, "\"Left Alt\",Return")).Frames(120), {ExitsWith(0), Ini("velm", "FullScreen", "0")}}}),
        // Alt+Enter at a page end switches the screen mode and is not also Enter: after two
        // switches the page read is still the one on screen.
        Row("AltEnterAtAPageEndKeepsThePage", DataForm::Archives,
            {{Session(ToTheFourthPage().Key(520, "\"Left Alt\",Return").Key(560, "\"Left Alt\",Return"))
                  .Capture({kFourthPage, 620})
                  .Frames(630),
              {ExitsWith(0), Alike(kFourthPage, 620), Ini("velm", "FullScreen", "0")}}}),
        // The title's load item opens the save and load dialog; cancelling it returns to
        // the title menu, which goes on answering.
        Row("LoadFromTheTitleCancelled", DataForm::Archives,
            {{Session(PastTheLogo().Move(70, ItemX(), ItemY(kLoad)).Click(80, ItemX(), ItemY(kLoad)).Click(120, ItemX(), ItemY(kQuit)))
                  .Capture({78, 100, 400}).Frames(600),
              {ExitsWith(0), Shows({"110", "ロード", "-1"}), Alike(78, 100), EndedBefore(400)}}}),
        PrologueSkipAskedOnTheSecondPlay(DataForm::Archives),
        QuickSaveAndQuickLoad(DataForm::Archives),
        // Save through the menu's dialog with a comment into slot 5; the next start loads it
        // from the title's load item: the same page again.
        Row("SaveAndLoadThroughTheDialog", DataForm::Archives,
            {{Session(ToTheFourthPage().Menu(520, kMenuSave))
                  .Dialogs("110: set 1021=4; set 1023=\"はじめての夜\"; press 1\n")
                  .Answers("yes")
                  .Capture({kFourthPage})
                  .Frames(700),
              {ExitsWith(0), Shows({"110", "セーブ", "4"}), KeepsSlot(5), SlotComment(5, "はじめての夜"), Keeps("save00.dat")}},
             {Session(PastTheLogo().Click(80, ItemX(), ItemY(kLoad)))
                  .Dialogs("110: set 1021=4; press 1\n")
                  .Answers("yes")
                  .Capture({390})
                  .Frames(400),
              {ExitsWith(0), Shows({"110", "ロード", "4"}), LikeEarlier(1, kFourthPage, 390, 0.02, 0, 0, 800, kSceneH)}}}),
        // Ctrl+Z asks, and Yes goes back to the page before.
        Row("GoingBackWithCtrlZ", DataForm::Archives,
            {{Session(ToTheFourthPage().Key(520, "\"Left Ctrl\",Z")).Answers("yes").Capture({kFourthPage, 690}).Frames(700),
              {ExitsWith(0), Shows({"確認", "シナリオを少し戻ります。よろしいですか？", "yes"}), Differ(kFourthPage, 690, 0.05)}}}),
        // The auto button moves the story on by itself: no click after it, and the scene
        // has moved on.
        Row("AutoModeReadsOn", DataForm::Archives,
            {{Session(ToTheFourthPage().Click(520, kButtonX, ButtonY(kAuto))).Capture({kFourthPage, 1400}).Frames(1410),
              {ExitsWith(0), Differ(kFourthPage, 1400, 0.05, 0, 400, 740, 200)}}}),
        // The backlog button shows the messages over the darkened scene; a click on the
        // face of a voiced message plays its voice again, over what plays anyway.
        Row("BacklogWithAVoiceReplayed", DataForm::Archives,
            {{Session(ToTheFourthPage().Click(520, kButtonX, ButtonY(kBacklog))).Capture({kFourthPage, 600}).Frames(800).WithSound(),
              {ExitsWith(0), Differ(kFourthPage, 600, 0.3)}},
             {Session(ToTheFourthPage().Click(520, kButtonX, ButtonY(kBacklog)).Click(620, 48, 360)).Frames(800).WithSound(),
              {ExitsWith(0), SoundAddedToEarlier(1, 9.8, 10.0, 12.0)}}}),
        // Pages read once are skipped while Shift is held: without a click the second play
        // is at the first choice, where the first play's reading stopped.
        Row("SkipReadPagesWithShift", DataForm::Archives,
            {{Session(ReadOn(NewGame(), 100, 1200)).Capture({1400}).Frames(1410), {ExitsWith(0)}},
             {Session(NewGame().Click(110, kNoX, kAnswerY).Hold(150, "\"Left Shift\"")).Capture({1000}).Frames(1010),
              {ExitsWith(0), Shows({"(game)", "プロローグをスキップしますか？", "no"}),
               LikeEarlier(1, 1400, 1000, 0.02, 0, 0, 800, kSceneH)}}}),
        // The fastest message speed from the menu types the first text at once; it is kept
        // in "velm.ini" and the next start types as fast.
        Row("MessageSpeedFromTheMenuKept", DataForm::Archives,
            {{Session(NewGame()).Capture({250}).Frames(260), {ExitsWith(0), Ini("velm", "MessageWait", "2")}},
             {Session(PastTheLogo().Menu(60, kMenuMessageFastest).Click(80, ItemX(), ItemY(kStart))).Capture({250}).Frames(260),
              {ExitsWith(0), Ini("velm", "MessageWait", "0"), UnlikeEarlier(1, 250, 250, 0.005, 0, 400, 740, 200)}},
             {Session(NewGame()).Capture({250}).Frames(260),
              {ExitsWith(0), Ini("velm", "MessageWait", "0"), LikeEarlier(2, 250, 250)}}}),
        // The sound settings: music off and the voice louder, kept in "velm.ini"; the
        // next start's title is silent.
        Row("SoundSettingsTurnTheMusicOff", DataForm::Archives,
            {{Session(PastTheLogo().Menu(80, kMenuSoundSettings)).Dialogs("115: set 1049=1; set 1054=80; press 1\n").Frames(100),
              {ExitsWith(0), Shows({"115", "サウンド設定", "1"}), Ini("velm", "EnableBgm", "0"), Ini("velm", "VoiceVolume", "80")}},
             {Session(PastTheLogo()).Frames(200).WithSound(), {ExitsWith(0), Sounds(1.2, 3.0, false)}}}),
        // The system settings: a red message window (the colour's trackbars stand upright,
        // their top the full value) and full screen; the story's window is drawn in the new
        // colour, and both are kept.
        Row("SystemSettingsColourTheWindow", DataForm::Archives,
            {{Session(ToTheFourthPage()).Capture({kFourthPage}).Frames(kFourthPage + 10), {ExitsWith(0)}},
             {Session(ToTheFourthPage().Menu(60, kMenuSystemSettings))
                  .Dialogs("113: set 1029=1; set 1032=0; set 1034=255; press 1\n")
                  .Capture({kFourthPage})
                  .Frames(kFourthPage + 10),
              {ExitsWith(0), Shows({"113", "システム設定", "1"}), UnlikeEarlier(1, kFourthPage, kFourthPage, 0.3, 0, 400, 740, 200),
               Ini("velm", "FullScreen", "1"), Ini("velm", "BaseColor", "255,64,0,160")}}}),
        // The hero's names from the name dialog are kept in "save00.dat".
        Row("HeroNamesKept", DataForm::Archives,
            {{Session(PastTheLogo().Menu(80, kMenuHeroName)).Dialogs("116: set 1061=\"高橋\"; set 1062=\"優\"; press 1\n").Frames(100),
              {ExitsWith(0), Shows({"116", "主人公の名前", "1"}), Custom("save00.dat holds the names", [](Machine& m, const Outcome&) {
                   std::string data = ReadText(m.Settings("save00.dat"));
                   std::u16string wide = u"高橋";
                   std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
                   EXPECT_TRUE(data.find(ToSjis("高橋")) != std::string::npos || data.find(utf16) != std::string::npos);
               })}}}),
        // The title's manual: its first page over the title, the next button turns the
        // page, the close button brings the title back.
        Row("ManualFromTheTitle", DataForm::Archives,
            {{Session(PastTheLogo().Click(80, ItemX(), ItemY(kManual)).Click(110, 659, 557).Click(140, 733, 557))
                  .Capture({79, 100, 130, 170})
                  .Frames(180),
              {ExitsWith(0), Differ(79, 100, 0.3), Differ(100, 130, 0.03), Alike(79, 170, 0, 0, 500, 600)}}}),
        // With -D the debug window opens from the menu and sets a jump to a label, taken
        // when the page goes on: the screen is cut to black and the label's page (灯's
        // "今夜は...") follows. Without the option the menu has no debug item.
        Row("DebugWindowJumpsWithTheOption", DataForm::Archives,
            {{Session(ToTheFourthPage().Menu(520, kMenuDebug).Click(560, 400, 300))
                  .Args({"-D"})
                  .Dialogs("117: set 1067=\"PRSK\"; press 1068\n")
                  .Capture({kFourthPage, 580, 790})
                  .Frames(800),
              {ExitsWith(0), Shows({"117", "デバッグウィンドウ"}), Brightness(580, 0, 40),
               Differ(kFourthPage, 790, 0.02, 0, 400, 740, 200)}},
             {Session(ToTheFourthPage().Menu(520, kMenuDebug)).Dialogs("117: press 2\n").Frames(600),
              {ExitsWith(0), ShowsNo({"117"})}}}),
        // A picture seen in the story opens in the CG album: its thumbnail on the album's
        // second page (the backgrounds) shows it full screen as the story showed it.
        Row("AlbumShowsASeenPicture", DataForm::Archives,
            {{Session(NewGame().Click(640, 400, 250)).Capture({800}).Frames(900), {ExitsWith(0)}},
             {Session(PastTheLogo()
                          .Click(80, ItemX(), ItemY(kExtras))
                          .Click(110, ItemX(), ItemY(0))
                          .Click(150, 200, 566)
                          .Click(190, 165, 222))
                  .Capture({140, 180, 260})
                  .Frames(270),
              {ExitsWith(0), Differ(140, 180, 0.05), LikeEarlier(1, 800, 260, 0.05, 0, 0, 800, 380)}}}),
        // The title's settings item opens its sub-menu; its sound item opens the sound
        // settings, its back item (the menu's last place) the title again, whose quit item
        // then ends the game.
        Row("SettingsMenuFromTheTitle", DataForm::Archives,
            {{Session(PastTheLogo()
                          .Click(80, ItemX(), ItemY(kSettings))
                          .Click(110, ItemX(), ItemY(1))
                          .Click(140, ItemX(), ItemY(kQuit))
                          .Click(170, ItemX(), ItemY(kQuit)))
                  .Dialogs("115: press 2\n")
                  .Capture({79, 100, 160, 400})
                  .Frames(600),
              {ExitsWith(0), Shows({"115", "サウンド設定"}), ShowsNo({"113"}), Differ(79, 100, 0.01, kMenuX, kMenuY, 248, 280),
               Alike(79, 160, 0, 0, 500, 600), EndedBefore(400)}}}),
        // The music's volume from the sound settings: lower, the title's music is quieter
        // than with the first start's volume; higher, it is louder.
        Row("MusicVolumeHeard", DataForm::Archives,
            {{Session(PastTheLogo()).Frames(200).WithSound(), {ExitsWith(0)}},
             {Session(PastTheLogo().Menu(80, kMenuSoundSettings)).Dialogs("115: set 1053=10; press 1\n").Frames(200).WithSound(),
              {ExitsWith(0), Ini("velm", "BgmVolume", "10"), MusicLevelBesideEarlier(1, 0.0, 0.6)}},
             {Session(PastTheLogo().Menu(80, kMenuSoundSettings)).Dialogs("115: set 1053=100; press 1\n").Frames(200).WithSound(),
              {ExitsWith(0), Ini("velm", "BgmVolume", "100"), MusicLevelBesideEarlier(1, 1.3, 10.0)}}}),
    };
}

// The album's and the replay's first pages before and after a route: the cells the route
// unlocked show their pictures (unlike the locked cells of the first look), the others are
// still locked.
std::vector<Observation> Unlocked(std::vector<bool> pictures, std::vector<bool> scenes) {
    std::vector<Observation> seen = {ExitsWith(0)};
    for (int i = 0; i < 3; ++i) {
        seen.push_back(BesideEarlier(!pictures[i], 1, kAlbumShown, kAlbumShown, 0.2, CellX(i), kCellY, kCellW, kCellH));
        seen.push_back(BesideEarlier(!scenes[i], 1, kReplayShown, kReplayShown, 0.2, CellX(i), kCellY, kCellW, kCellH));
    }
    return seen;
}

// Every way through the story to its endings: the choice, the two route selections and
// (for 詩織) her question; then the album and the replay show what the way unlocked.
Row RouteToAnEnding(const std::string& name, DataForm form, const std::vector<Reading>& reading,
                    std::vector<bool> pictures, std::vector<bool> scenes) {
    Session look(AlbumThenReplay());
    look.Capture({kAlbumShown, kReplayShown}).Frames(220);
    Session read(ReadThrough(reading));
    read.Capture({3700}).Frames(3710);
    return Row(name, form,
               {{look, {ExitsWith(0)}},
                {read, {ExitsWith(0), Brightness(3700, kMenuX, kMenuY, 248, 280, 25, 120), Keeps("save00.dat")}},
                {look, Unlocked(std::move(pictures), std::move(scenes))}});
}

std::vector<Row> RouteRows(DataForm form) {
    return {
        // 灯籠づくり, then 灯's day and the two of them: 灯エンド with the roll (EV1; scenes 1, 3).
        RouteToAnEnding("RouteToAkarisEnding", form, {{3600, {ChoiceOption(0), RouteCard('A')}}}, {true, false, false},
                        {true, false, true}),
        // The hill, then 詩織's day, the two of them and her wish asked: 詩織エンド (EV2;
        // scene 2).
        RouteToAnEnding("RouteToShiorisEnding", form, {{1000, {ChoiceOption(1)}}, {3600, {RouteCard('B'), ChoiceOption(0)}}},
                        {false, true, false}, {false, true, false}),
        // A nap and waking up, the town and the festival alone: the quiet ending (EV3).
        RouteToAnEnding("RouteToTheQuietEnding", form, {{1000, {ChoiceOption(2)}}, {3600, {ChoiceOption(0), RouteCard('C')}}},
                        {false, false, true}, {false, false, false}),
    };
}

// 灯's way read through to her ending: the story's last page is seen by frame 1510, the
// roll's pictures ed01, ed02 and ed03 (each hold cut short by a click) at 1845, 1885 and
// 1920; then the music fades out in the dark, silent by 35.2 s, and the title comes back.
Input ToAkarisEnding() { return ReadThrough({{3600, {ChoiceOption(0), RouteCard('A')}}}); }
constexpr int kStoryLast = 1510, kRoll[] = {1845, 1885, 1920}, kPastTheEnding = 2230;

std::vector<Row> EndingRows() {
    return {
        // The roll shows its pictures one after another, unlike the story's last page;
        // the music falls to silence after it.
        Row("EndingRollThenTheMusicFades", DataForm::Archives,
            {{Session(ToAkarisEnding()).Capture({kStoryLast, kRoll[0], kRoll[1], kRoll[2]}).Frames(kPastTheEnding).WithSound(),
              {ExitsWith(0), Differ(kStoryLast, kRoll[0], 0.5), Differ(kRoll[0], kRoll[1], 0.5), Differ(kRoll[1], kRoll[2], 0.5),
               Brightness(kRoll[0], 5, 60), Sounds(30.0, 31.0, true), Sounds(35.2, 35.34, false),
               Custom("the music falls", [](Machine&, const Outcome& out) {
                   EXPECT_LT(out.sound.Level(34.4, 35.1), 0.5 * out.sound.Level(30.0, 31.0));
               })}}}),
        // A scene unlocked by the route plays from the replay's first cell: its picture
        // fills the screen, and after its last page the replay is back as it was (the cell
        // under the pointer aside).
        Row("SceneReplayedAfterTheRoute", DataForm::Archives,
            {{Session(ToAkarisEnding()).Frames(kPastTheEnding), {ExitsWith(0)}},
             {Session(ReadOn(AlbumThenReplay().Click(220, CellX(0) + 70, kCellY + 52), 300, 500))
                  .Capture({kReplayShown, 360, 600})
                  .Frames(610),
              {ExitsWith(0), Differ(kReplayShown, 360, 0.5), Brightness(360, 80, 200),
               Alike(kReplayShown, 600, CellX(1), 0, 800 - CellX(1), 600)}}}),
    };
}

// The development folders "script/data" and "script/sound" beside "system.dpk".
std::vector<Row> LooseRows() {
    return {
        PrologueSkipAskedOnTheSecondPlay(DataForm::Loose),
        // "-A" takes the archives even where the folders are: here there are none.
        Row("ArchivesAskedForWithoutArchives", DataForm::Loose,
            {{Session().Args({"-A"}).Frames(100), {ExitsWith(2), DebugSays("script.dpk")}}}),
    };
}

class Flow : public ::testing::TestWithParam<Row> {};

TEST_P(Flow, Plays) { PlayRow(GetParam()); }

class Route : public ::testing::TestWithParam<Row> {};

TEST_P(Route, EndsAndUnlocks) { PlayRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Demo, Flow, ::testing::ValuesIn(FlowRows()), RowName());
INSTANTIATE_TEST_SUITE_P(Ending, Flow, ::testing::ValuesIn(EndingRows()), RowName());
INSTANTIATE_TEST_SUITE_P(Loose, Flow, ::testing::ValuesIn(LooseRows()), RowName());
INSTANTIATE_TEST_SUITE_P(Demo, Route, ::testing::ValuesIn(RouteRows(DataForm::Archives)), RowName());
INSTANTIATE_TEST_SUITE_P(Loose, Route, ::testing::ValuesIn(std::vector<Row>{RouteRows(DataForm::Loose)[0]}), RowName());

}  // namespace
}  // namespace play
