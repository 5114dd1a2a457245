// The settings dialogs as templates and models: system settings (template 113), sound
// settings (115) and the hero's name (116). The system and sound dialogs edit a copy of
// GameSettings and apply only what changed when the player confirms (settings_edit.h);
// the sound dialog previews volumes live and plays the test sounds. Each runs modally
// over the game window: no frames are stepped while it is open.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

struct GameSettingsRecord;

// Template numbers and control identifiers.
enum : int {
    IDD_SYSTEM_SETTINGS = 113,
    IDD_SOUND_SETTINGS = 115,
    IDD_HERO_NAME = 116,
    IDC_WINDOWED = 1028,
    IDC_FULL_SCREEN = 1029,
    IDC_NORMAL_SPEED = 1030,
    IDC_FAST_SPEED = 1031,
    IDC_TEXT_RED = 1032,
    IDC_TEXT_GREEN = 1033,
    IDC_TEXT_BLUE = 1034,
    IDC_TEXT_ALPHA = 1035,
    IDC_DEFAULT_COLOUR = 1036,
    IDC_FONT_FACE = 1037,
    IDC_STOP_AT_UNREAD = 1043,
    IDC_CANCEL_AT_CHOICE = 1044,
    IDC_COLOUR_PREVIEW = 1045,
    IDC_VOICE_ON = 1046,
    IDC_VOICE_OFF = 1047,
    IDC_BGM_ON = 1048,
    IDC_BGM_OFF = 1049,
    IDC_SE_ON = 1050,
    IDC_SE_OFF = 1051,
    IDC_MASTER_VOLUME = 1052,
    IDC_BGM_VOLUME = 1053,
    IDC_VOICE_VOLUME = 1054,
    IDC_SE_VOLUME = 1055,
    IDC_TEST_VOICE = 1056,
    IDC_TEST_SE = 1057,
    IDC_FAMILY_NAME = 1061,
    IDC_GIVEN_NAME = 1062,
};

const platform::DialogTemplate& SystemSettingsTemplate();
const platform::DialogTemplate& SoundSettingsTemplate();
const platform::DialogTemplate& NameDialogTemplate();

// Dialog 113 over a copy of the settings (the caller keeps it and the face list alive):
// screen mode, drawing speed, the text window's colour with its preview, the font face
// and the two skip switches. OK ends with 1 after storing the controls in the copy,
// Cancel with -1. A face that is not in the list (not installed, as "ＭＳ 明朝" is not
// here) shows as the listed face the text engine draws it with; while that entry stays
// selected, OK keeps the name the settings had.
class SystemSettingsDialogProc : public platform::DialogModel {
public:
    SystemSettingsDialogProc(GameSettingsRecord* settings, const std::vector<std::u16string>* faces);
    void OnInit() override;
    void OnCommand(int id, int code) override;
    void OnScroll(int id, int code, int position) override;

    // The preview's size in pixels.
    static constexpr int kPreviewWidth = 84, kPreviewHeight = 90;

private:
    uint8_t* ColourByte(int control);
    void MoveTrackbars();
    // The preview static shows the copy's colour (its opacity is not shown).
    void FillPreviewRect(int control, int width, int height);

    // The entry of the font box that shows a face, -1 without one: the face itself, else the
    // listed face it is drawn with.
    int FaceEntry(const std::u16string& face) const;

    GameSettingsRecord* m_pSettings;
    const std::vector<std::u16string>* m_pFaces;
    int m_nStandIn = -1;             // the entry shown for a face the list does not hold
    std::u16string m_strStandInFor;  // that face
};

// Dialog 115 over a copy of the settings: the three switches, the four volumes (each
// move heard at once) and the test voice and effect. OK ends with 1 after storing the
// switches in the copy, Cancel with -1 (the caller puts the live volumes back).
class SoundSettingsDialogProc : public platform::DialogModel {
public:
    explicit SoundSettingsDialogProc(GameSettingsRecord* settings);
    void OnInit() override;
    void OnCommand(int id, int code) override;
    void OnScroll(int id, int code, int position) override;

private:
    GameSettingsRecord* m_pSettings;
};

// Dialog 116: the hero's family and given names, 8 characters each. OK with either empty
// does nothing; otherwise the names are stored and the result is 1. Cancel: -1.
class NameDialogProc : public platform::DialogModel {
public:
    NameDialogProc();
    void OnInit() override;
    void OnCommand(int id, int code) override;
};

// Run the dialogs over the game window (cancelled without one); the font box offers the
// faces the start-up collected (FontList). A cancelled dialog changes nothing; the sound
// dialog puts the previewed volumes back.
void ShowSystemSettings();
void ShowSoundSettings();
void ShowNameDialog();
