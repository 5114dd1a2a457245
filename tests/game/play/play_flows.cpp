// The demo played through, one flow a row: what the player does (input script, dialog
// script, answers) and what the player then sees and keeps. The scripts wait for what the
// game waits for (the title, a page end, a choice, a box), so the rows do not count the
// frames of the logo, the fades or the typing. Frames are 16 ms of the virtual clock unless
// a row says otherwise.
#include "tests/game/play/play_demo.h"

namespace play {
namespace {

using namespace demo;

const std::string kCtrl = "\"Left Ctrl\"";
const std::string kAltEnter = "\"Left Alt\",Return";
const std::string kFourth = "page " + std::to_string(kFourthPage);
const POINT kQuickSave = SideButton(MessageWindow::kQuickSave), kQuickLoad = SideButton(MessageWindow::kQuickLoad);

// A first new game asks nothing; once the prologue has been read, the next new game asks
// whether to skip it.
Row PrologueSkipAskedOnTheSecondPlay(DataForm form) {
    return Row("PrologueSkipAskedOnTheSecondPlay", form,
               {{Session(Follow(NewGame().Hold(kCtrl), ToTheChoice()).When("choice 3").Quit()),
                 {ExitsWith(0), ShowsNo({"プロローグをスキップしますか？"})}},
                {Session(NewGame().When("box").Click(Answer(true)).After(30).Quit()),
                 {ExitsWith(0), Shows({"(game)", "プロローグをスキップしますか？", "yes"})}}});
}

// Quick save from the window's button (the notice says so and the page comes back); quit;
// a new game's quick load button, answered yes, brings the saved page back exactly.
Row QuickSaveAndQuickLoad(DataForm form) {
    const Input load = NewGame()
                           .When("page 3", 10)
                           .Click(kQuickLoad)
                           .When("box", 10)
                           .Click(Answer(true))
                           .When(kFourth, 5)
                           .Capture("loaded");
    return Row("QuickSaveThenQuickLoad", form,
               {{Session(ToTheFourthPage().After(20).Click(kQuickSave).When(kFourth).Quit()),
                 {ExitsWith(0), KeepsSlot(91), KeepsSlot(92, false)}},
                {Session(Input(load).Quit()),
                 {ExitsWith(0), Shows({"(game)", "ロードしてもよろしいですか？", "yes"}),
                  LikeEarlier(1, "fourth", "loaded")}}});
}

// The title's music over the same second of two starts, from the title's first showing:
// this one's level is within [low, high] times the earlier one's.
Observation MusicLevelBesideEarlier(size_t start, double low, double high) {
    return Custom("music level beside start " + std::to_string(start), [=](Machine& m, const Outcome& out) {
        ASSERT_GT(out.sound.rate, 0) << "no sound written";
        const Moment title{"title", 0};
        double then = 0, now = 0;
        ASSERT_TRUE(title.Seconds(m.Earlier(start), &then));
        ASSERT_TRUE(title.Seconds(out, &now));
        const double before = m.Earlier(start).sound.Level(then + 1.25, then + 2.25);
        const double level = out.sound.Level(now + 1.25, now + 2.25);
        ASSERT_GT(before, 30.0) << "no music in the earlier start";
        EXPECT_GE(level, low * before);
        EXPECT_LE(level, high * before);
    });
}

// The state as the log writes it, with its rectangles.
std::string Logged(const std::string& state, const std::vector<RECT>& rects) {
    std::string text = state;
    for (const RECT& r : rects)
        text += " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                std::to_string(r.bottom);
    return text;
}

// A menu of the title screen as published: its items' rectangles at the menu's place.
std::string MenuLogged(const std::vector<int>& offsetsY) {
    std::vector<RECT> rects;
    const POINT menu = MenuPlace();
    for (int y : offsetsY) rects.push_back(RECT{menu.x, menu.y + y, menu.x + kItemWidth, menu.y + y + kItemHeight});
    return Logged("title", rects);
}

// The state log holds these states in this order (others may come between them).
Observation PublishesInOrder(std::vector<std::string> states) {
    return Custom("publishes " + std::to_string(states.size()) + " states in order", [=](Machine&, const Outcome& out) {
        size_t next = 0;
        for (const StateLine& line : out.states)
            if (next < states.size() && line.state == states[next]) ++next;
        EXPECT_EQ(next, states.size()) << "not published in order: " << (next < states.size() ? states[next] : "");
    });
}

// What the game publishes at its waits, with the places its screens answer: the title's
// items, the settings and extras menus', the album, the replay, the manual (none), a page
// end, the backlog, the notice and the drawn question over it (box); then on 灯's way the
// choice's options, the two route screens' cards and each picture of the ending roll.
Row StatesAlongTheWay() {
    std::vector<int> titleY;
    for (int i = 0; i < kTitleItemCount; ++i) titleY.push_back(kItemPitch * i);
    const std::string title = MenuLogged(titleY);
    const std::string settings = MenuLogged({kSettingsMenuItemY, kSettingsMenuItemY + kSettingsMenuItemCount});
    std::vector<int> extrasY;
    for (const SheetItem& item : kExtrasSheet) extrasY.push_back(item.offsetY);
    const std::string extras = MenuLogged(extrasY);
    auto cards = [](std::initializer_list<const char*> letters) {
        std::vector<RECT> rects;
        for (const char* card : letters) rects.push_back(RouteCardRect(card));
        return Logged("choice " + std::to_string(rects.size()), rects);
    };
    const Input settingsAndBack =
        PastTheLogo().When("title").Click(TitleItem(TI_SETTINGS)).When("title").Click(SettingsItem(SMI_BACK));
    Input screens = ToTheExtras(EI_ALBUM, settingsAndBack)
                        .When("album")
                        .Click(kAway, "R")
                        .When("title")
                        .Click(ExtrasItem(EI_REPLAY))
                        .When("replay")
                        .Click(kAway, "R")
                        .When("title")
                        .Click(ExtrasItem(EI_BACK))
                        .When("title")
                        .Click(TitleItem(TI_MANUAL))
                        .When("none")
                        .Click(ManualButton(kManualClose))
                        .When("title")
                        .Click(TitleItem(TI_START))
                        .When("page 3")
                        .Click(SideButton(MessageWindow::kBacklog))
                        .When("backlog")
                        .Click(kAway, "R")
                        .When("page 3")
                        .Click(kQuickSave)
                        .When("page 3")
                        .Click(kQuickLoad)
                        .When("box")
                        .Click(Answer(false))
                        .When("page 3")
                        .Quit();
    std::vector<RECT> options;
    for (int i = 0; i < 3; ++i) options.push_back(ChoiceBandRect(i));
    return Row(
        "StatesAlongTheWay", DataForm::Archives,
        {{Session(screens),
          {ExitsWith(0), PublishesInOrder({title,    settings, title,    extras, "album",  extras,   "replay",
                                           extras,   title,    "none",   title,  "none",   "page 3", "backlog",
                                           "page 3", "box",    "page 3", "box",  "page 3", "none"})}},
         {Session(ReadThrough(ToAkarisEnding()).Quit()),
          {ExitsWith(0), PublishesInOrder({title, "page 3", Logged("choice 3", options), "page 14",
                                           cards({"A", "B", "C", "D"}), "page 40", cards({"AB", "C", "D"}), "page 50",
                                           "ending", "none", "ending", "none", "ending", "none", title})}}});
}

// From a new game's start, read at the message speed of the settings: the page ends of the
// first and the second waiting page clicked, and the fifth page's text captured as "typing"
// while it types.
Input TypingTheFifthPage(Input newGame) {
    return Follow(std::move(newGame), Pages({3, 4})).After(15).Capture("typing").Quit();
}

std::vector<Row> FlowRows() {
    const std::string quitQuestion = "終了してもよろしいですか？";
    const Input title = PastTheLogo();
    return {
        // The logo fades in from black, holds five seconds in silence, fades out; the
        // title fades in with its music. (The logo's own frames are what this row looks at.)
        Row("BrandLogoThenTitle", DataForm::Archives,
            {{Session(Input().Move(0, 400, 300)).Capture({1, 64, 300, 470}).Frames(480).WithSound(),
              {ExitsWith(0), Brightness(1, 0, 20), Brightness(64, 150, 255), Brightness(300, 150, 255),
               Brightness(470, 25, 80), Differ(64, 470, 0.5), Sounds(0.5, 5, false), Sounds(7.2, 7.6, true),
               Keeps("velm.ini"), Keeps("save00.dat")}}}),
        // Clicks cut the logo short: full at once, then the hold and the fade end (the
        // frames of the clicks); the title follows.
        Row("BrandLogoClickedThrough", DataForm::Archives,
            {{Session(PastTheLogo().When("title", 0).Capture("title").Quit()).Capture({11, 35}),
              {ExitsWith(0), Brightness(11, 150, 255), Brightness(35, 0, 20), Brightness("title", 25, 80)}}}),
        // The title's last item ends the game, writing the settings and the system data.
        Row("QuitFromTheTitle", DataForm::Archives,
            {{Session(
                  Input(title).When("title", 10).Capture("title").Click(TitleItem(TI_QUIT)).After(300).Capture("late")),
              {ExitsWith(0), Captured("title"), EndedBefore("late"), Keeps("velm.ini"), Keeps("save00.dat"),
               ShowsNo({quitQuestion})}}}),
        // The menu's end item asks first: No goes on, Yes ends.
        Row("QuitFromTheMenuNoThenYes", DataForm::Archives,
            {{Session(Input(title)
                          .When("title")
                          .Menu(ID_EXIT)
                          .After(30)
                          .Capture("after no")
                          .After(10)
                          .Menu(ID_EXIT)
                          .After(300)
                          .Capture("late"))
                  .Answers("no,yes"),
              {ExitsWith(0), Captured("after no"), EndedBefore("late"), Shows({"終了", quitQuestion, "no"}),
               Shows({"終了", quitQuestion, "yes"}), Keeps("velm.ini")}}}),
        // Alt+Enter switches to full screen; the setting is kept, the next start is in full
        // screen and stays there, and switching back is kept too.
        Row("FullScreenToggledAndKept", DataForm::Archives,
            {{Session(Input(title).When("title").Key(kAltEnter).After(20).Quit()),
              {ExitsWith(0), Ini("velm", "FullScreen", "1")}},
             {Session(Input(title).When("title", 20).Quit()), {ExitsWith(0), Ini("velm", "FullScreen", "1")}},
             {Session(Input(title).When("title").Key(kAltEnter).After(20).Quit()),
              {ExitsWith(0), Ini("velm", "FullScreen", "0")}}}),
        // Alt+Enter at a page end switches the screen mode and is not also Enter: after two
        // switches the page read is still the one on screen.
        Row("AltEnterAtAPageEndKeepsThePage", DataForm::Archives,
            {{Session(ToTheFourthPage()
                          .After(20)
                          .Key(kAltEnter)
                          .After(40)
                          .Key(kAltEnter)
                          .After(60)
                          .Capture("switched twice")
                          .Quit()),
              {ExitsWith(0), Alike("fourth", "switched twice"), Ini("velm", "FullScreen", "0")}}}),
        // The title's load item opens the save and load dialog; cancelling it returns to
        // the title menu, which goes on answering.
        Row("LoadFromTheTitleCancelled", DataForm::Archives,
            {{Session(Input(title)
                          .When("title")
                          .Move(TitleItem(TI_LOAD))
                          .After(8)
                          .Capture("title")
                          .After(2)
                          .Click(TitleItem(TI_LOAD))
                          .When("title", 20)
                          .Capture("after")
                          .Click(TitleItem(TI_QUIT))
                          .After(300)
                          .Capture("late")),
              {ExitsWith(0), Shows({"110", "ロード", "-1"}), Alike("title", "after"), EndedBefore("late")}}}),
        PrologueSkipAskedOnTheSecondPlay(DataForm::Archives),
        QuickSaveAndQuickLoad(DataForm::Archives),
        StatesAlongTheWay(),
        // Save through the menu's dialog with a comment into slot 5; the next start loads it
        // from the title's load item: the same page again.
        Row("SaveAndLoadThroughTheDialog", DataForm::Archives,
            {{Session(ToTheFourthPage().After(20).Menu(ID_SAVE).When(kFourth, 10).Quit())
                  .Dialogs(DialogLine(IDD_SAVE_LOAD,
                                      "set IDC_SLOT_LIST=4; set IDC_SLOT_COMMENT=\"はじめての夜\"; press IDOK"))
                  .Answers("yes"),
              {ExitsWith(0), Shows({"110", "セーブ", "4"}), KeepsSlot(5), SlotComment(5, "はじめての夜"),
               Keeps("save00.dat")}},
             {Session(Input(title).When("title").Click(TitleItem(TI_LOAD)).When(kFourth, 5).Capture("loaded").Quit())
                  .Dialogs(DialogLine(IDD_SAVE_LOAD, "set IDC_SLOT_LIST=4; press IDOK"))
                  .Answers("yes"),
              {ExitsWith(0), Shows({"110", "ロード", "4"}),
               LikeEarlier(1, "fourth", "loaded", 0.02, 0, 0, 800, kSceneH)}}}),
        // Ctrl+Z asks, and Yes goes back to the page before.
        Row("GoingBackWithCtrlZ", DataForm::Archives,
            {{Session(ToTheFourthPage().After(20).Key(kCtrl + ",Z").When("page 6", 5).Capture("back").Quit())
                  .Answers("yes"),
              {ExitsWith(0), Shows({"確認", "シナリオを少し戻ります。よろしいですか？", "yes"}),
               Differ("fourth", "back", 0.05)}}}),
        // The auto button moves the story on by itself: no click after it, and the story
        // has read on to the choice.
        Row("AutoModeReadsOn", DataForm::Archives,
            {{Session(ToTheFourthPage()
                          .After(20)
                          .Click(SideButton(MessageWindow::kAuto))
                          .When("choice 3", 5)
                          .Capture("auto")
                          .Quit()),
              {ExitsWith(0), Differ("fourth", "auto", 0.05, 0, 400, 740, 200)}}}),
        // The backlog button shows the messages over the darkened scene; a click on the
        // face of a voiced message (灯's, in the backlog of the fourth page) plays its voice
        // again, over what plays anyway.
        Row("BacklogWithAVoiceReplayed", DataForm::Archives,
            {{Session(ToTheFourthPage()
                          .After(20)
                          .Click(SideButton(MessageWindow::kBacklog))
                          .When("backlog", 10)
                          .Capture("backlog")
                          .After(190)
                          .Quit())
                  .WithSound(),
              {ExitsWith(0), Differ("fourth", "backlog", 0.3)}},
             {Session(ToTheFourthPage()
                          .After(20)
                          .Click(SideButton(MessageWindow::kBacklog))
                          .When("backlog", 10)
                          .Capture("backlog")
                          .After(10)
                          .Click(48, 360)
                          .After(190)
                          .Quit())
                  .WithSound(),
              {ExitsWith(0), SoundAddedToEarlier(1, -0.12, 0.08, 2.08, Moment{"backlog", 20})}}}),
        // Pages read once are skipped while Shift is held: without a click the second play
        // is at the first choice, where the first play's reading stopped.
        Row("SkipReadPagesWithShift", DataForm::Archives,
            {{Session(Follow(NewGame().Hold(kCtrl), ToTheChoice()).When("choice 3", 10).Capture("choice").Quit()),
              {ExitsWith(0)}},
             {Session(NewGame()
                          .When("box")
                          .Click(Answer(false))
                          .After(40)
                          .Hold("\"Left Shift\"")
                          .When("choice 3", 10)
                          .Capture("skipped")
                          .Quit()),
              {ExitsWith(0), Shows({"(game)", "プロローグをスキップしますか？", "no"}),
               LikeEarlier(1, "choice", "skipped", 0.02, 0, 0, 800, kSceneH)}}}),
        // The fastest message speed from the menu types a page's text at once; it is kept
        // in "velm.ini" and the next start types as fast. (The fifth page follows the
        // fourth without a picture between them: how much of it is typed a number of frames
        // after the click is what this row compares.)
        Row("MessageSpeedFromTheMenuKept", DataForm::Archives,
            {{Session(TypingTheFifthPage(NewGame())), {ExitsWith(0), Ini("velm", "MessageWait", "2")}},
             {Session(TypingTheFifthPage(
                  Input(title).When("title").Menu(ID_MSG_FASTEST).After(10).Click(TitleItem(TI_START)))),
              {ExitsWith(0), Ini("velm", "MessageWait", "0"),
               UnlikeEarlier(1, "typing", "typing", 0.005, 0, 400, 740, 200)}},
             {Session(TypingTheFifthPage(NewGame())),
              {ExitsWith(0), Ini("velm", "MessageWait", "0"), LikeEarlier(2, "typing", "typing")}}}),
        // The sound settings: music off and the voice louder, kept in "velm.ini"; the
        // next start's title is silent.
        Row("SoundSettingsTurnTheMusicOff", DataForm::Archives,
            {{Session(Input(title).When("title").Menu(ID_SOUND_SETTINGS).When("title", 10).Quit())
                  .Dialogs(DialogLine(IDD_SOUND_SETTINGS, "set IDC_BGM_OFF=1; set IDC_VOICE_VOLUME=80; press IDOK")),
              {ExitsWith(0), Shows({"115", "サウンド設定", "1"}), Ini("velm", "EnableBgm", "0"),
               Ini("velm", "VoiceVolume", "80")}},
             {Session(Input(title).When("title", 150).Quit()).WithSound(),
              {ExitsWith(0), Sounds(0.45, 2.25, false, Moment{"title", 0})}}}),
        // The system settings: a red message window (the colour's trackbars stand upright,
        // their top the full value) and full screen; the story's window is drawn in the new
        // colour, and both are kept.
        Row("SystemSettingsColourTheWindow", DataForm::Archives,
            {{Session(ToTheFourthPage().Quit()), {ExitsWith(0)}},
             {Session(ToTheFourthPage(Input(title).When("title").Menu(ID_SYSTEM_SETTINGS)).Quit())
                  .Dialogs(DialogLine(IDD_SYSTEM_SETTINGS,
                                      "set IDC_FULL_SCREEN=1; set IDC_TEXT_RED=0; set IDC_TEXT_BLUE=255; press IDOK")),
              {ExitsWith(0), Shows({"113", "システム設定", "1"}),
               UnlikeEarlier(1, "fourth", "fourth", 0.3, 0, 400, 740, 200), Ini("velm", "FullScreen", "1"),
               Ini("velm", "BaseColor", "255,64,0,160")}}}),
        // The hero's names from the name dialog are kept in "save00.dat".
        Row("HeroNamesKept", DataForm::Archives,
            {{Session(Input(title).When("title").Menu(ID_NAME).When("title", 10).Quit())
                  .Dialogs(
                      DialogLine(IDD_HERO_NAME, "set IDC_FAMILY_NAME=\"高橋\"; set IDC_GIVEN_NAME=\"優\"; press IDOK")),
              {ExitsWith(0), Shows({"116", "主人公の名前", "1"}),
               Custom("save00.dat holds the names",
                      [](Machine& m, const Outcome&) {
                          std::string data = ReadText(m.Settings("save00.dat"));
                          std::u16string wide = u"高橋";
                          std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
                          EXPECT_TRUE(data.find(ToSjis("高橋")) != std::string::npos ||
                                      data.find(utf16) != std::string::npos);
                      })}}}),
        // The title's manual: its first page over the title, the next button turns the
        // page, the close button brings the title back.
        Row("ManualFromTheTitle", DataForm::Archives,
            {{Session(Input(title)
                          .When("title", 10)
                          .Capture("title")
                          .Click(TitleItem(TI_MANUAL))
                          .When("none", 20)
                          .Capture("manual")
                          .Click(ManualButton(kManualNext))
                          .After(20)
                          .Capture("next page")
                          .Click(ManualButton(kManualClose))
                          .When("title", 30)
                          .Capture("title again")
                          .Quit()),
              {ExitsWith(0), Differ("title", "manual", 0.3), Differ("manual", "next page", 0.03),
               Alike("title", "title again", 0, 0, 500, 600)}}}),
        // With -D the debug window opens from the menu and sets a jump to a label, taken
        // when the page goes on: the screen is cut to black (a number of frames after the
        // click) and the label's page (灯's "今夜は...") follows. Without the option the menu
        // has no debug item.
        Row("DebugWindowJumpsWithTheOption", DataForm::Archives,
            {{Session(ToTheFourthPage()
                          .After(20)
                          .Menu(ID_DEBUG_VARIABLES)
                          .When(kFourth, 20)
                          .Click(kAway)
                          .After(18)
                          .Capture("cut")
                          .When("page 13", 20)
                          .Capture("jumped")
                          .Quit())
                  .Args({"-D"})
                  .Dialogs(DialogLine(IDD_DEBUG, "set IDC_LABEL=\"PRSK\"; press IDC_JUMP")),
              {ExitsWith(0), Shows({"117", "デバッグウィンドウ"}), Brightness("cut", 0, 40),
               Differ("fourth", "jumped", 0.02, 0, 400, 740, 200)}},
             {Session(ToTheFourthPage().After(20).Menu(ID_DEBUG_VARIABLES).After(60).Quit())
                  .Dialogs(DialogLine(IDD_DEBUG, "press IDCANCEL")),
              {ExitsWith(0), ShowsNo({"117"})}}}),
        // A picture seen in the story opens in the CG album: its thumbnail on the album's
        // second page (the backgrounds) shows it full screen as the story showed it.
        Row("AlbumShowsASeenPicture", DataForm::Archives,
            {{Session(NewGame().When("page 3", 10).Click(400, 250).When("page 4", 20).Capture("story").Quit()),
              {ExitsWith(0)}},
             {Session(ToTheExtras(EI_ALBUM)
                          .When("album", 10)
                          .Capture("first page")
                          .Click(AlbumButton("cgalbum", "next"))
                          .After(20)
                          .Capture("second page")
                          .Click(Cell("cgalbum", 0))
                          .After(30)
                          .Capture("picture")
                          .Quit()),
              {ExitsWith(0), Differ("first page", "second page", 0.05),
               LikeEarlier(1, "story", "picture", 0.05, 0, 0, 800, 380)}}}),
        // The title's settings item opens its sub-menu; its sound item opens the sound
        // settings, its back item (the menu's last place) the title again, whose quit item
        // then ends the game.
        Row("SettingsMenuFromTheTitle", DataForm::Archives,
            {{Session(Input(title)
                          .When("title", 10)
                          .Capture("title")
                          .Click(TitleItem(TI_SETTINGS))
                          .When("title", 20)
                          .Capture("settings")
                          .Click(SettingsItem(SMI_SOUND))
                          .When("title", 10)
                          .Click(SettingsItem(SMI_BACK))
                          .When("title", 20)
                          .Capture("title again")
                          .Click(TitleItem(TI_QUIT))
                          .After(300)
                          .Capture("late"))
                  .Dialogs(DialogLine(IDD_SOUND_SETTINGS, "press IDCANCEL")),
              {ExitsWith(0), Shows({"115", "サウンド設定"}), ShowsNo({"113"}),
               DifferOver("title", "settings", 0.01, "title"), Alike("title", "title again", 0, 0, 500, 600),
               EndedBefore("late")}}}),
        // The music's volume from the sound settings: lower, the title's music is quieter
        // than with the first start's volume; higher, it is louder.
        Row("MusicVolumeHeard", DataForm::Archives,
            {{Session(Input(title).When("title", 150).Quit()).WithSound(), {ExitsWith(0)}},
             {Session(Input(title).When("title").Menu(ID_SOUND_SETTINGS).When("title", 150).Quit())
                  .Dialogs(DialogLine(IDD_SOUND_SETTINGS, "set IDC_BGM_VOLUME=10; press IDOK"))
                  .WithSound(),
              {ExitsWith(0), Ini("velm", "BgmVolume", "10"), MusicLevelBesideEarlier(1, 0.0, 0.6)}},
             {Session(Input(title).When("title").Menu(ID_SOUND_SETTINGS).When("title", 150).Quit())
                  .Dialogs(DialogLine(IDD_SOUND_SETTINGS, "set IDC_BGM_VOLUME=100; press IDOK"))
                  .WithSound(),
              {ExitsWith(0), Ini("velm", "BgmVolume", "100"), MusicLevelBesideEarlier(1, 1.3, 10.0)}}}),
    };
}

// The album's and the replay's first pages before and after a route: the cells the route
// unlocked show their pictures (unlike the locked cells of the first look), the others are
// still locked.
std::vector<Observation> Unlocked(std::vector<bool> pictures, std::vector<bool> scenes) {
    std::vector<Observation> seen = {ExitsWith(0)};
    auto cell = [&](const char* screen, const char* shot, int i, bool unlocked) {
        const RECT r = CellRect(screen, i);
        seen.push_back(BesideEarlier(!unlocked, 1, shot, shot, 0.2, r.left, r.top, r.right - r.left, r.bottom - r.top));
    };
    for (int i = 0; i < 3; ++i) {
        cell("cgalbum", "album", i, pictures[i]);
        cell("sceneplay", "replay", i, scenes[i]);
    }
    return seen;
}

// Every way through the story to its endings: the choice, the two route selections and
// (for 詩織) her question; then the album and the replay show what the way unlocked.
Row RouteToAnEnding(const std::string& name, DataForm form, const std::vector<Step>& way, std::vector<bool> pictures,
                    std::vector<bool> scenes) {
    Session look(AlbumThenReplay().Quit());
    Session read(ReadThrough(way).After(10).Capture("title again").Quit());
    return Row(name, form,
               {{look, {ExitsWith(0)}},
                {read, {ExitsWith(0), BrightnessOver("title again", "title", 25, 120), Keeps("save00.dat")}},
                {look, Unlocked(std::move(pictures), std::move(scenes))}});
}

std::vector<Row> RouteRows(DataForm form) {
    return {
        // 灯籠づくり, then 灯's day and the two of them: 灯エンド with the roll (EV1; scenes 1, 3).
        RouteToAnEnding("RouteToAkarisEnding", form, ToAkarisEnding(), {true, false, false}, {true, false, true}),
        // The hill, then 詩織's day, the two of them and her wish asked: 詩織エンド (EV2;
        // scene 2).
        RouteToAnEnding("RouteToShiorisEnding", form, ToShiorisEnding(), {false, true, false}, {false, true, false}),
        // A nap and waking up, the town and the festival alone: the quiet ending (EV3).
        RouteToAnEnding("RouteToTheQuietEnding", form, ToTheQuietEnding(), {false, false, true}, {false, false, false}),
    };
}

// 灯's way read through to her ending, with the story's last page and the roll's pictures
// ed01, ed02 and ed03 captured (each hold cut short by a click); then the music fades out
// in the dark, silent four and a half seconds after the last click, and the title comes back.
Input ToAkarisEndingCaptured() {
    std::vector<Step> way = ToAkarisEnding();
    way.resize(way.size() - 4);  // up to the last page
    Input in = Follow(NewGame().Hold(kCtrl), way).When("page 62", 5).Capture("last page").After(1).Click(kAway);
    for (const char* roll : {"ed01", "ed02", "ed03"}) in.When("ending", 0).Capture(roll).After(1).Click(kAway);
    return in;
}
// The last click of the roll: two frames after the third picture was up.
const Moment kLastRollClick{"ending", 1, 3};

std::vector<Row> EndingRows() {
    return {
        // The roll shows its pictures one after another, unlike the story's last page;
        // the music falls to silence after it.
        Row("EndingRollThenTheMusicFades", DataForm::Archives,
            {{Session(ToAkarisEndingCaptured().After(310).Quit()).WithSound(),
              {ExitsWith(0), Differ("last page", "ed01", 0.5), Differ("ed01", "ed02", 0.5), Differ("ed02", "ed03", 0.5),
               Brightness("ed01", 5, 60), Sounds(-0.72, 0.28, true, kLastRollClick),
               Sounds(4.48, 4.62, false, kLastRollClick),
               Custom("the music falls",
                      [](Machine&, const Outcome& out) {
                          double t = 0;
                          ASSERT_TRUE(kLastRollClick.Seconds(out, &t));
                          EXPECT_LT(out.sound.Level(t + 3.68, t + 4.38), 0.5 * out.sound.Level(t - 0.72, t + 0.28));
                      })}}}),
        // A scene unlocked by the route plays from the replay's first cell: its picture
        // fills the screen, and after its last page (the page end that closes a replayed
        // scene is page 0) the replay is back as it was (the cell under the pointer aside).
        Row("SceneReplayedAfterTheRoute", DataForm::Archives,
            {{Session(ReadThrough(ToAkarisEnding()).Quit()), {ExitsWith(0)}},
             {Session(Follow(AlbumThenReplay()
                                 .Click(Cell("sceneplay", 0))
                                 .Hold(kCtrl)
                                 .When("page 16", 5)
                                 .Capture("scene")
                                 .Click(kAway),
                             Pages({17, 18, 19, 0}))
                          .When("replay", 10)
                          .Capture("replay again")
                          .Quit()),
              {ExitsWith(0), Differ("replay", "scene", 0.5), Brightness("scene", 80, 200),
               Alike("replay", "replay again", CellRect("sceneplay", 1).left, 0, 800 - CellRect("sceneplay", 1).left,
                     600)}}}),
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
