// The settings dialogs' templates and procedures (see settings_dialogs.h).
#include "game/screens/settings_dialogs.h"

#include <algorithm>

#include "app/frame.h"
#include "app/settings.h"
#include "game/media/game_sound.h"
#include "game/screens/settings_edit.h"
#include "game/state/game_state.h"
#include "platform/font.h"
#include "platform/msgbox.h"
#include "platform/window.h"

using platform::DialogControlKind;
using platform::DS_DEFAULT;
using platform::DS_GROUP;
using platform::DS_VERTICAL;
using platform::IDCANCEL;
using platform::IDOK;

namespace {

// Lets the player change the system settings, the sound settings and the hero's name in three
// modal dialogs. For the first two, the Show function makes a local copy of the settings, the
// procedure edits that copy, and it is applied unless the result is -1. Trackbar moves go into the
// copy at once, while radio buttons, check boxes and the font box are read only on OK. Volume
// moves also reach the live sound, so cancelling has to restore it. The name dialog has no copy:
// it reads the names from SystemData and stores them itself on OK.
constexpr char16_t kDialogFace[] = u"ＭＳ Ｐゴシック";
constexpr int kDialogPoints = 9;
constexpr char16_t kOk[] = u"OK";
constexpr char16_t kCancel[] = u"ｷｬﾝｾﾙ";

// Highest position and page step of the trackbars; the ranges start at 0.
constexpr int kColourRangeHigh = 255, kColourPage = 16;
constexpr int kVolumeRangeHigh = 100, kVolumePage = 10;

// Without a window the result is the same -1 as a cancelled dialog, so callers need only one test.
int RunOverGameWindow(platform::DialogModel& dialog) { return FrameWindow ? FrameWindow->RunDialog(dialog) : -1; }

// Ties a trackbar to the settings byte it edits and to the group PreviewVolume is told about. The
// member pointer lets one loop serve all the volumes on any record.
struct VolumeControl {
    int id;
    uint8_t GameSettingsRecord::*member;
    int group;
};
constexpr VolumeControl kVolumeControls[] = {
    {IDC_MASTER_VOLUME, &GameSettingsRecord::m_byMasterVolume, kVolumeMaster},
    {IDC_BGM_VOLUME, &GameSettingsRecord::m_byBgmVolume, kVolumeBgm},
    {IDC_VOICE_VOLUME, &GameSettingsRecord::m_byVoiceVolume, kVolumeVoice},
    {IDC_SE_VOLUME, &GameSettingsRecord::m_bySeVolume, kVolumeSe},
};

// A pair of radio buttons for one settings byte. CheckRadio takes on and off as the first and last
// identifier of a range, so the two must stay neighbours with on first.
struct SwitchControl {
    int on, off;
    uint8_t GameSettingsRecord::*member;
};
constexpr SwitchControl kSwitchControls[] = {
    {IDC_VOICE_ON, IDC_VOICE_OFF, &GameSettingsRecord::m_bVoiceOn},
    {IDC_BGM_ON, IDC_BGM_OFF, &GameSettingsRecord::m_bBgmOn},
    {IDC_SE_ON, IDC_SE_OFF, &GameSettingsRecord::m_bSeOn},
};

// An identifier added here also needs a case in ColourByte, because MoveTrackbars uses the
// returned pointer without testing it.
constexpr int kColourControls[] = {IDC_TEXT_RED, IDC_TEXT_GREEN, IDC_TEXT_BLUE, IDC_TEXT_ALPHA};

}  // namespace

// The radio pairs use neighbouring identifiers (1028 and 1029, 1030 and 1031), since CheckRadio is
// given the first and last of a range. Ranges, positions and the font entries are not part of the
// template; OnInit sets them.
const platform::DialogTemplate& SystemSettingsTemplate() {
    using K = DialogControlKind;
    // clang-format off
    static const platform::DialogTemplate kTemplate{
        IDD_SYSTEM_SETTINGS, u"システム設定", 260, 217, kDialogFace, kDialogPoints,
        {
            {K::GroupBox, -1, u"画面モード", 7, 4, 120, 30},
            {K::RadioButton, VELM_CONTROL(IDC_WINDOWED), u"ウィンドウ", 15, 17, 50, 10, DS_GROUP},
            {K::RadioButton, VELM_CONTROL(IDC_FULL_SCREEN), u"全画面", 70, 17, 50, 10},
            {K::GroupBox, -1, u"描画速度", 133, 4, 120, 30, DS_GROUP},
            {K::RadioButton, VELM_CONTROL(IDC_NORMAL_SPEED), u"通常", 141, 17, 50, 10, DS_GROUP},
            {K::RadioButton, VELM_CONTROL(IDC_FAST_SPEED), u"高速", 196, 17, 50, 10},
            {K::GroupBox, -1, u"テキストウィンドウの色", 7, 40, 246, 100, DS_GROUP},
            {K::Static, -1, u"R", 19, 52, 12, 8},
            {K::Static, -1, u"G", 41, 52, 12, 8},
            {K::Static, -1, u"B", 63, 52, 12, 8},
            {K::Static, -1, u"透過", 83, 52, 20, 8},
            {K::Trackbar, VELM_CONTROL(IDC_TEXT_RED), u"", 15, 62, 18, 72, DS_VERTICAL},
            {K::Trackbar, VELM_CONTROL(IDC_TEXT_GREEN), u"", 37, 62, 18, 72, DS_VERTICAL},
            {K::Trackbar, VELM_CONTROL(IDC_TEXT_BLUE), u"", 59, 62, 18, 72, DS_VERTICAL},
            {K::Trackbar, VELM_CONTROL(IDC_TEXT_ALPHA), u"", 83, 62, 18, 72, DS_VERTICAL},
            {K::Picture, VELM_CONTROL(IDC_COLOUR_PREVIEW), u"", 118, 56, 56, 60},
            {K::PushButton, VELM_CONTROL(IDC_DEFAULT_COLOUR), u"Default", 190, 118, 55, 14},
            {K::Static, -1, u"フォント", 7, 150, 40, 8},
            {K::ComboBox, VELM_CONTROL(IDC_FONT_FACE), u"", 50, 148, 203, 80},
            {K::CheckBox, VELM_CONTROL(IDC_STOP_AT_UNREAD), u"未読でスキップ等を止める", 7, 166, 180, 10},
            {K::CheckBox, VELM_CONTROL(IDC_CANCEL_AT_CHOICE), u"選択時にスキップ等を解除", 7, 180, 180, 10},
            {K::PushButton, IDOK, kOk, 141, 197, 50, 14, DS_GROUP | DS_DEFAULT},
            {K::PushButton, IDCANCEL, kCancel, 203, 197, 50, 14},
        }};
    // clang-format on
    return kTemplate;
}

// Keep this in step with kSwitchControls and kVolumeControls. A trackbar missing from the table
// would get no range or position, and its moves would be ignored.
const platform::DialogTemplate& SoundSettingsTemplate() {
    using K = DialogControlKind;
    // clang-format off
    static const platform::DialogTemplate kTemplate{
        IDD_SOUND_SETTINGS, u"サウンド設定", 260, 181, kDialogFace, kDialogPoints,
        {
            {K::GroupBox, -1, u"ボイス", 7, 4, 120, 30},
            {K::RadioButton, VELM_CONTROL(IDC_VOICE_ON), u"あり", 15, 17, 45, 10, DS_GROUP},
            {K::RadioButton, VELM_CONTROL(IDC_VOICE_OFF), u"なし", 65, 17, 45, 10},
            {K::GroupBox, -1, u"BGM", 133, 4, 120, 30, DS_GROUP},
            {K::RadioButton, VELM_CONTROL(IDC_BGM_ON), u"あり", 141, 17, 45, 10, DS_GROUP},
            {K::RadioButton, VELM_CONTROL(IDC_BGM_OFF), u"なし", 191, 17, 45, 10},
            {K::GroupBox, -1, u"効果音", 7, 38, 120, 30, DS_GROUP},
            {K::RadioButton, VELM_CONTROL(IDC_SE_ON), u"あり", 15, 51, 45, 10, DS_GROUP},
            {K::RadioButton, VELM_CONTROL(IDC_SE_OFF), u"なし", 65, 51, 45, 10},
            {K::GroupBox, -1, u"テスト", 133, 38, 120, 30, DS_GROUP},
            {K::PushButton, VELM_CONTROL(IDC_TEST_VOICE), u"ボイス", 141, 49, 50, 14, DS_GROUP},
            {K::PushButton, VELM_CONTROL(IDC_TEST_SE), u"効果音", 197, 49, 50, 14},
            {K::GroupBox, -1, u"音量", 7, 72, 246, 82},
            {K::Static, -1, u"全体音量", 15, 87, 40, 8},
            {K::Trackbar, VELM_CONTROL(IDC_MASTER_VOLUME), u"", 60, 84, 185, 15},
            {K::Static, -1, u"BGM", 15, 104, 40, 8},
            {K::Trackbar, VELM_CONTROL(IDC_BGM_VOLUME), u"", 60, 101, 185, 15},
            {K::Static, -1, u"ボイス", 15, 121, 40, 8},
            {K::Trackbar, VELM_CONTROL(IDC_VOICE_VOLUME), u"", 60, 118, 185, 15},
            {K::Static, -1, u"効果音", 15, 138, 40, 8},
            {K::Trackbar, VELM_CONTROL(IDC_SE_VOLUME), u"", 60, 135, 185, 15},
            {K::PushButton, IDOK, kOk, 141, 161, 50, 14, DS_GROUP | DS_DEFAULT},
            {K::PushButton, IDCANCEL, kCancel, 203, 161, 50, 14},
        }};
    // clang-format on
    return kTemplate;
}

// The length limits and the current names are put into the two fields by OnInit.
const platform::DialogTemplate& NameDialogTemplate() {
    using K = DialogControlKind;
    // clang-format off
    static const platform::DialogTemplate kTemplate{
        IDD_HERO_NAME, u"主人公の名前", 190, 50, kDialogFace, kDialogPoints,
        {
            {K::Static, -1, u"姓", 7, 10, 14, 8},
            {K::Edit, VELM_CONTROL(IDC_FAMILY_NAME), u"", 22, 8, 64, 12, DS_GROUP},
            {K::Static, -1, u"名", 96, 10, 14, 8},
            {K::Edit, VELM_CONTROL(IDC_GIVEN_NAME), u"", 111, 8, 64, 12},
            {K::PushButton, IDOK, kOk, 38, 29, 50, 14, DS_GROUP | DS_DEFAULT},
            {K::PushButton, IDCANCEL, kCancel, 102, 29, 50, 14},
        }};
    // clang-format on
    return kTemplate;
}

// --- System settings ---

SystemSettingsDialogProc::SystemSettingsDialogProc(GameSettingsRecord* settings,
                                                   const std::vector<std::u16string>* faces)
    : DialogModel(SystemSettingsTemplate()), m_pSettings(settings), m_pFaces(faces) {}

// Returns a pointer into the edited copy, or null for a control that is no colour trackbar, which
// is how OnScroll tells them apart.
uint8_t* SystemSettingsDialogProc::ColourByte(int control) {
    switch (control) {
    case IDC_TEXT_RED: return &m_pSettings->m_byTextRed;
    case IDC_TEXT_GREEN: return &m_pSettings->m_byTextGreen;
    case IDC_TEXT_BLUE: return &m_pSettings->m_byTextBlue;
    case IDC_TEXT_ALPHA: return &m_pSettings->m_byTextAlpha;
    default: return nullptr;
    }
}

// The top of a trackbar means 255.
void SystemSettingsDialogProc::MoveTrackbars() {
    // Position 0 is at the top, so the value is turned round: a red of 200 puts the thumb at 255 -
    // 200 = 55.
    for (int id : kColourControls) SetPosition(id, kColourRangeHigh - *ColourByte(id));
}

// Draws from the copy as it is now, so it must be called after the colour bytes have changed.
void SystemSettingsDialogProc::FillPreviewRect(int control, int width, int height) {
    platform::DialogPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels = PreviewPixels(*m_pSettings, width, height);
    SetPicture(control, std::move(picture));
}

void SystemSettingsDialogProc::OnInit() {
    const GameSettingsRecord& s = *m_pSettings;
    CheckRadio(IDC_WINDOWED, IDC_FULL_SCREEN, s.m_bFullScreen ? IDC_FULL_SCREEN : IDC_WINDOWED);
    CheckRadio(IDC_NORMAL_SPEED, IDC_FAST_SPEED, s.m_bFastGraphics ? IDC_FAST_SPEED : IDC_NORMAL_SPEED);
    SetCheck(IDC_STOP_AT_UNREAD, s.m_bStopSkipAtUnread != 0);
    SetCheck(IDC_CANCEL_AT_CHOICE, s.m_bCancelAtChoice != 0);
    // Ranges come before MoveTrackbars, so that a position of up to 255 is given to a bar that
    // already spans it.
    for (int id : kColourControls) SetRange(id, 0, kColourRangeHigh, kColourPage);
    MoveTrackbars();
    FillPreviewRect(IDC_COLOUR_PREVIEW, kPreviewWidth, kPreviewHeight);
    // Without a face list the box stays empty, nothing is selected, and OK stores the fallback
    // face.
    if (m_pFaces)
        for (const std::u16string& face : *m_pFaces) AddItem(IDC_FONT_FACE, face);
    // The current face, else "ＭＳ 明朝"; either by its own entry or by the one it is drawn with.
    for (const std::u16string& face : {std::u16string(s.m_szFontFace), std::u16string(kFallbackFontFace)}) {
        const int entry = FaceEntry(face);
        if (entry < 0) continue;
        // A different name means that the entry was found through the face's substitute. For a
        // missing face X drawn with the listed Y at entry 3, this keeps 3 and X: OK on entry 3
        // stores X, while OK on entry 5 stores the name listed there.
        if (State(IDC_FONT_FACE).items[static_cast<size_t>(entry)] != face) {
            m_nStandIn = entry;
            m_strStandInFor = face;
        }
        SetSelection(IDC_FONT_FACE, entry);
        // The first face with an entry wins, so the fallback is tried only when the settings' own
        // face has none.
        break;
    }
}

int SystemSettingsDialogProc::FaceEntry(const std::u16string& face) const {
    const std::vector<std::u16string>& items = State(IDC_FONT_FACE).items;
    auto found = std::find(items.begin(), items.end(), face);
    if (found == items.end()) {
        const std::u16string drawnWith = platform::ResolveFontFamily(face);
        if (!drawnWith.empty()) found = std::find(items.begin(), items.end(), drawnWith);
    }
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

void SystemSettingsDialogProc::OnScroll(int id, int code, int position) {
    uint8_t* byte = ColourByte(id);
    if (!byte) return;
    *byte = static_cast<uint8_t>(ScrollColourByte(*byte, code, position));
    // The thumb is set from the stored byte, turned round as in MoveTrackbars, so bar, copy and
    // preview show the same value.
    SetPosition(id, kColourRangeHigh - *byte);
    FillPreviewRect(IDC_COLOUR_PREVIEW, kPreviewWidth, kPreviewHeight);
}

void SystemSettingsDialogProc::OnCommand(int id, int code) {
    // Only clicks matter here. Selecting a font needs no handling, since the box is read on OK.
    if (code != platform::BN_CLICKED) return;
    GameSettingsRecord& s = *m_pSettings;
    switch (id) {
    case IDC_DEFAULT_COLOUR:
        // Only the copy is reset, so Cancel still discards the default colour. Bars and preview do
        // not follow the bytes by themselves and are refreshed below.
        s.m_byTextRed = kDefaultTextRed;
        s.m_byTextGreen = kDefaultTextGreen;
        s.m_byTextBlue = kDefaultTextBlue;
        s.m_byTextAlpha = kDefaultTextAlpha;
        MoveTrackbars();
        FillPreviewRect(IDC_COLOUR_PREVIEW, kPreviewWidth, kPreviewHeight);
        break;
    case IDOK: {
        // The colour bytes are already in the copy from OnScroll; the remaining controls are
        // stored only now. In each radio pair one button is tested and the other is taken as the
        // opposite.
        s.m_bFullScreen = IsChecked(IDC_WINDOWED) ? 0 : 1;
        s.m_bFastGraphics = IsChecked(IDC_NORMAL_SPEED) ? 0 : 1;
        s.m_bStopSkipAtUnread = IsChecked(IDC_STOP_AT_UNREAD) ? 1 : 0;
        s.m_bCancelAtChoice = IsChecked(IDC_CANCEL_AT_CHOICE) ? 1 : 0;
        const int selected = GetSelection(IDC_FONT_FACE);
        const std::vector<std::u16string>& items = State(IDC_FONT_FACE).items;
        // Guards the index, since the selection is -1 when no face could be shown; the fallback
        // face is then stored.
        const bool chosen = selected >= 0 && selected < static_cast<int>(items.size());
        // The entry that stands in for an uninstalled face keeps that face's name: the
        // text is drawn the same, and the settings stay as the player left them.
        if (chosen && selected == m_nStandIn) SetFontFace(&s, m_strStandInFor.c_str());
        else SetFontFace(&s, chosen ? items[static_cast<size_t>(selected)].c_str() : kFallbackFontFace);
        // Any result other than -1 makes ShowSystemSettings apply the copy.
        EndDialog(1);
        break;
    }
    case IDCANCEL: EndDialog(-1); break;
    default: break;
    }
}

// --- Sound settings ---

SoundSettingsDialogProc::SoundSettingsDialogProc(GameSettingsRecord* settings)
    : DialogModel(SoundSettingsTemplate()), m_pSettings(settings) {}

void SoundSettingsDialogProc::OnInit() {
    // A nonzero byte checks the on button of its pair, zero the off button.
    for (const SwitchControl& c : kSwitchControls) CheckRadio(c.on, c.off, (*m_pSettings).*c.member ? c.on : c.off);
    for (const VolumeControl& c : kVolumeControls) {
        SetRange(c.id, 0, kVolumeRangeHigh, kVolumePage);
        // The position is the volume itself, not turned round as for the colour bars: 70 stays 70.
        SetPosition(c.id, (*m_pSettings).*c.member);
    }
}

// Finds the table row of the moved trackbar; an identifier without a row changes nothing.
void SoundSettingsDialogProc::OnScroll(int id, int code, int position) {
    for (const VolumeControl& c : kVolumeControls) {
        if (c.id != id) continue;
        uint8_t& volume = (*m_pSettings).*c.member;
        volume = static_cast<uint8_t>(ScrollVolume(volume, code, position));
        SetPosition(id, volume);
        // Comes after the new volume is stored, because the preview is given the whole copy and
        // would otherwise play the previous level.
        PreviewVolume(c.group, *m_pSettings);
        return;
    }
}

void SoundSettingsDialogProc::OnCommand(int id, int code) {
    if (code != platform::BN_CLICKED) return;
    switch (id) {
    // The test sounds are given the copy rather than the live settings, so they work with the
    // volumes just moved.
    case IDC_TEST_VOICE: PlayTestVoice(*m_pSettings); break;
    case IDC_TEST_SE: PlayTestEffect(*m_pSettings); break;
    case IDOK:
        // The switches are collected only on OK; until then the radio buttons alone hold the
        // player's choice.
        for (const SwitchControl& c : kSwitchControls) (*m_pSettings).*c.member = IsChecked(c.on) ? 1 : 0;
        EndDialog(1);
        break;
    case IDCANCEL: EndDialog(-1); break;
    default: break;
    }
}

// --- The hero's name ---

NameDialogProc::NameDialogProc() : DialogModel(NameDialogTemplate()) {}

void NameDialogProc::OnInit() {
    SetLimit(IDC_FAMILY_NAME, kHeroNameEditChars);
    SetLimit(IDC_GIVEN_NAME, kHeroNameEditChars);
    // Set on opening only; after that the fields belong to the player until OK reads them.
    SetText(IDC_FAMILY_NAME, Game().SystemData.HeroFamilyName);
    SetText(IDC_GIVEN_NAME, Game().SystemData.HeroGivenName);
    SetFocus(IDC_FAMILY_NAME);
}

void NameDialogProc::OnCommand(int id, int code) {
    if (code != platform::BN_CLICKED) return;
    // When StoreHeroNames refuses the names, the first condition fails, the second does not match
    // IDOK, and the dialog stays open with the text as typed.
    if (id == IDOK && StoreHeroNames(GetText(IDC_FAMILY_NAME), GetText(IDC_GIVEN_NAME))) EndDialog(1);
    else if (id == IDCANCEL) EndDialog(-1);
}

// --- Running them ---

void ShowSystemSettings() {
    GameSettingsRecord copy = SystemSettingsCopy();
    // The dialog keeps pointers to both arguments; the copy is a local declared before it and so
    // outlives it.
    SystemSettingsDialogProc dialog(&copy, &Game().Session.FontList);
    if (RunOverGameWindow(dialog) == -1) return;
    ApplySystemSettings(copy);
}

void ShowSoundSettings() {
    GameSettingsRecord copy = GameSettings;
    SoundSettingsDialogProc dialog(&copy);
    if (RunOverGameWindow(dialog) == -1) {
        // Moves were heard live during the dialog, so dropping the copy is not enough to undo
        // them. GameSettings itself has not been written by the dialog.
        RestoreSoundLevels();
        return;
    }
    ApplySoundSettings(copy);
}

void ShowNameDialog() {
    NameDialogProc dialog;
    // The result is not needed: the names were stored before the dialog ended with 1, and
    // cancelling stores nothing.
    RunOverGameWindow(dialog);
}
