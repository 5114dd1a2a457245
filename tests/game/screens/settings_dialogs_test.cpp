// The settings dialogs as models, driven by the headless dialog script as a player would
// drive them: each script's result and what it leaves in the settings copy, the colour
// preview, the font box, and the name dialog that refuses an empty name.
#include "game/screens/settings_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "game/screens/settings_edit.h"
#include "game/state/game_state.h"
#include "platform/headless/dialog_script.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace {

// Runs a model under a dialog script with the headless box host (answers: default).
int RunScripted(platform::DialogModel& dialog, const std::string& script) {
    platform::HeadlessMessageBoxHost host;
    platform::SetMessageBoxHost(&host);
    platform::HeadlessDialogScript runner;
    std::string error;
    EXPECT_TRUE(runner.Load(script, &error)) << error;
    int result = runner.Run(dialog);
    platform::SetMessageBoxHost(nullptr);
    return result;
}

GameSettingsRecord StartSettings() {
    ResetSettings();
    GameSettingsRecord s = GameSettings;
    s.m_byTextRed = 10;
    s.m_byTextGreen = 20;
    s.m_byTextBlue = 30;
    s.m_byTextAlpha = 40;
    s.m_bFullScreen = 0;
    s.m_bFastGraphics = 0;
    s.m_bStopSkipAtUnread = 0;
    s.m_bCancelAtChoice = 1;
    SetFontFace(&s, u"ＭＳ ゴシック");
    return s;
}

const std::vector<std::u16string> kFaces = {u"ＭＳ ゴシック", u"ＭＳ 明朝", u"IPAゴシック"};

TEST(SystemSettingsDialog, ScriptsAndWhatTheyLeaveInTheCopy) {
    struct Case {
        const char* script;
        int result;
        void (*expect)(GameSettingsRecord*);
    } cases[] = {
        {"113: press 1", 1, [](GameSettingsRecord*) {}},
        {"113: press 2", -1, [](GameSettingsRecord*) {}},
        {"113: press 1036; press 1", 1,
         [](GameSettingsRecord* s) {
             s->m_byTextRed = 32, s->m_byTextGreen = 32, s->m_byTextBlue = 240, s->m_byTextAlpha = 160;
         }},
        {"113: scroll 1032=lineup; scroll 1033=pagedown; scroll 1034=top; scroll 1035=bottom; press 1", 1,
         [](GameSettingsRecord* s) {
             s->m_byTextRed = 11, s->m_byTextGreen = 4, s->m_byTextBlue = 255, s->m_byTextAlpha = 0;
         }},
        {"113: set 1033=5; press 1", 1, [](GameSettingsRecord* s) { s->m_byTextGreen = 250; }},
        {"113: set 1029=1; set 1031=1; set 1043=1; set 1044=0; set 1037=\"ＭＳ 明朝\"; press 1", 1,
         [](GameSettingsRecord* s) {
             s->m_bFullScreen = 1, s->m_bFastGraphics = 1, s->m_bStopSkipAtUnread = 1, s->m_bCancelAtChoice = 0;
             SetFontFace(s, u"ＭＳ 明朝");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GameSettingsRecord copy = StartSettings(), expected = copy;
        c.expect(&expected);
        SystemSettingsDialogProc dialog(&copy, &kFaces);
        EXPECT_EQ(RunScripted(dialog, c.script), c.result);
        if (c.result == 1) {
            EXPECT_EQ(std::memcmp(&copy, &expected, sizeof copy), 0);
        }
        // The preview shows the copy's colour, the trackbars the bytes upside down.
        const platform::DialogPicture& preview = dialog.State(IDC_COLOUR_PREVIEW).picture;
        ASSERT_EQ(preview.pixels.size(), static_cast<size_t>(preview.width * preview.height));
        ASSERT_FALSE(preview.pixels.empty());
        EXPECT_EQ(preview.pixels[0],
                  static_cast<uint32_t>(copy.m_byTextRed << 16 | copy.m_byTextGreen << 8 | copy.m_byTextBlue));
        EXPECT_EQ(dialog.State(IDC_TEXT_RED).position, 255 - copy.m_byTextRed);
        EXPECT_EQ(dialog.State(IDC_TEXT_ALPHA).rangeMax, 255);
        EXPECT_EQ(dialog.State(IDC_TEXT_ALPHA).pageSize, 16);
    }
}

// The font box shows the face the text is drawn with. The faces installed here are the IPA
// ones (Debian's fonts-ipafont), so "ＭＳ 明朝" is drawn with IPA明朝 and "ＭＳ ゴシック" with
// IPAゴシック; a name of no kind at all with the system's Japanese default, IPAゴシック.
TEST(SystemSettingsDialog, FontBoxSelectsTheFaceTheTextIsDrawnWith) {
    const std::vector<std::u16string> installed = {u"IPAゴシック", u"IPA明朝"};
    const std::vector<std::u16string> minchoOnly = {u"IPA明朝"};
    const std::vector<std::u16string> none = {u"Nothing Here"};
    struct Case {
        const char16_t* face;
        const std::vector<std::u16string>* list;
        const char* script;
        int selected;             // the entry shown when the dialog opens
        const char16_t* afterOk;  // the face the copy holds after the script
    } cases[] = {
        {u"ＭＳ 明朝", &installed, "113: press 1", 1, u"ＭＳ 明朝"},
        {u"ＭＳ ゴシック", &installed, "113: press 1", 0, u"ＭＳ ゴシック"},
        {u"IPAゴシック", &installed, "113: press 1", 0, u"IPAゴシック"},
        {u"Unknown Face", &kFaces, "113: press 1", 2, u"Unknown Face"},
        // Choosing another face stores it; choosing the shown one again keeps the name.
        {u"ＭＳ 明朝", &installed, "113: set 1037=\"IPAゴシック\"; press 1", 1, u"IPAゴシック"},
        {u"ＭＳ 明朝", &installed, "113: set 1037=0; set 1037=1; press 1", 1, u"ＭＳ 明朝"},
        // A face drawn with one the list lacks shows "ＭＳ 明朝" (by its stand-in) and
        // takes it on OK; with nothing to show, OK takes it too.
        {u"Unknown Face", &minchoOnly, "113: press 1", 0, u"ＭＳ 明朝"},
        {u"Unknown Face", &none, "113: press 1", -1, u"ＭＳ 明朝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SCOPED_TRACE(platform::Utf16ToUtf8(c.face));
        GameSettingsRecord copy = StartSettings();
        SetFontFace(&copy, c.face);
        SystemSettingsDialogProc dialog(&copy, c.list);
        dialog.OnInit();
        EXPECT_EQ(dialog.State(IDC_FONT_FACE).items, *c.list);
        EXPECT_EQ(dialog.State(IDC_FONT_FACE).selection, c.selected);
        SystemSettingsDialogProc run(&copy, c.list);
        EXPECT_EQ(RunScripted(run, c.script), 1);
        EXPECT_EQ(std::u16string(copy.m_szFontFace), c.afterOk);
    }
}

TEST(SoundSettingsDialog, ScriptsAndWhatTheyLeaveInTheCopy) {
    struct Case {
        const char* script;
        int result;
        void (*expect)(GameSettingsRecord*);
    } cases[] = {
        {"115: press 1", 1, [](GameSettingsRecord*) {}},
        {"115: scroll 1053=top; press 1", 1, [](GameSettingsRecord* s) { s->m_byBgmVolume = 0; }},
        {"115: scroll 1052=pagedown; scroll 1054=lineup; scroll 1055=bottom; press 1", 1,
         [](GameSettingsRecord* s) { s->m_byMasterVolume = 60, s->m_byVoiceVolume = 49, s->m_bySeVolume = 100; }},
        {"115: set 1047=1; set 1049=1; set 1051=1; set 1052=7; press 1", 1,
         [](GameSettingsRecord* s) { s->m_bVoiceOn = 0, s->m_bBgmOn = 0, s->m_bSeOn = 0, s->m_byMasterVolume = 7; }},
        {"115: set 1047=1; press 2", -1, [](GameSettingsRecord*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ResetSettings();
        GameSettingsRecord copy = GameSettings;
        copy.m_byMasterVolume = 50;
        copy.m_byVoiceVolume = 50;
        copy.m_bBgmOn = copy.m_bVoiceOn = copy.m_bSeOn = 1;
        GameSettingsRecord expected = copy;
        c.expect(&expected);
        SoundSettingsDialogProc dialog(&copy);
        EXPECT_EQ(RunScripted(dialog, c.script), c.result);
        if (c.result == 1) {
            EXPECT_EQ(std::memcmp(&copy, &expected, sizeof copy), 0);
        }
        EXPECT_EQ(dialog.State(IDC_BGM_VOLUME).rangeMax, 100);
        EXPECT_EQ(dialog.State(IDC_BGM_VOLUME).pageSize, 10);
        EXPECT_EQ(dialog.State(IDC_BGM_VOLUME).position, copy.m_byBgmVolume);
    }
    ResetSettings();
}

TEST(NameDialog, RefusesAnEmptyNameAndCutsTheEdits) {
    ResetGameState();
    SetHeroName(Game().SystemData.HeroFamilyName, u"佐藤");
    SetHeroName(Game().SystemData.HeroGivenName, u"一郎");
    {
        NameDialogProc dialog;
        // OK with the given name emptied keeps the dialog open; the script then runs out.
        EXPECT_EQ(RunScripted(dialog, "116: set 1062=\"\"; press 1"), -1);
        EXPECT_EQ(dialog.State(IDC_FAMILY_NAME).text, u"佐藤");
    }
    EXPECT_EQ(Game().SystemData.HeroGivenName, u"一郎");
    {
        NameDialogProc dialog;
        EXPECT_EQ(RunScripted(dialog, "116: set 1061=\"山田\"; set 1062=\"花子一二三四五六七\"; press 1"), 1);
    }
    EXPECT_EQ(Game().SystemData.HeroFamilyName, u"山田");
    EXPECT_EQ(Game().SystemData.HeroGivenName, u"花子一二三四五六");
    ResetGameState();
}

}  // namespace
