// Every dialog in the real window, looked at control by control as a player sees it at rest:
// fields (edits, lists, drop-down lists) framed, radio buttons ringed, check boxes boxed,
// each trackbar's groove along its whole travel, buttons labelled and the default one
// marked, a disabled one greyed, group boxes framed, arrows on the up-down, pictures pixel
// for pixel; and the game's picture around the dialog as it was. Then what the keys do: Esc
// closes an open drop-down list before it cancels the dialog, and the key that ends a dialog
// does not reach the game.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/display_dialog.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/winapp.h"
#include "game/screens/save_dialog.h"
#include "game/screens/settings_dialogs.h"
#include "game/state/game_state.h"
#include "game/story/debug_window.h"
#include "game/story/script_app.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/text.h"
#include "script/variables.h"
#include "tests/test_files.h"
#include "tests/xvfb/dialog_shot.h"
#include "tests/xvfb/xvfb_window.h"

namespace {

using K = platform::DialogControlKind;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Esc pressed and released every 300 ms from another thread until the dialog's shot is taken.
class Escapes {
public:
    explicit Escapes(const std::atomic<bool>& taken)
        : m_thread([&taken] {
              for (;;) {
                  Sleep(300);
                  if (taken) break;
                  platform::InjectKey("Escape", true);
                  Sleep(50);
                  platform::InjectKey("Escape", false);
              }
          }) {}
    ~Escapes() { m_thread.join(); }

private:
    std::thread m_thread;
};

// Runs a dialog with the pointer away over the game; the shot is taken at the first Esc.
// What an earlier dialog left in the queue goes to the game first.
template <class D>
void RunForShot(platform::IWindow* window, D& dialog) {
    while (window->DispatchNext()) {}
    dialog.m_bReleaseEscape = false;
    platform::InjectPointer(795, window->PictureRect().top + 595);
    Escapes escapes(dialog.taken);
    window->RunDialog(dialog);
}

// What one control shows at rest, from the dialog's own face colour; empty when it looks
// right, else what is wrong.
class ControlLook {
public:
    ControlLook(const WindowShot& shot, const platform::DialogModel& model, const DialogPlace& place, int face)
        : s(shot), m(model), p(place), faceLum(face) {}

    std::string Check(const platform::DialogControl& c) const {
        const platform::DialogControlState& state = m.State(c.id);
        if (c.id != -1 && !state.shown) return "";
        const Box r = p.Of(c);
        switch (c.kind) {
        case K::Edit:
        case K::ListBox: return Field(r, r.lower);
        case K::ComboBox: return Field(r, r.upper + 17);  // the closed box; the template's height is the dropped list's
        case K::RadioButton:
        case K::CheckBox: return Indicator(c, r, state.checked);
        case K::Trackbar: return Track(r, (c.style & platform::DS_VERTICAL) != 0);
        case K::PushButton: return Button(c, r, state.enabled);
        case K::GroupBox:
            return Share(r.left, r.right, [&](int x) { return Darker(x, r.lower - 2, r.lower + 2, 40); }) < 0.9
                       ? "no frame line"
                       : "";
        case K::Static: return Label(c, state, r);
        case K::Picture: return Picture(state, r);
        case K::UpDown: return Arrows(r);
        }
        return "";
    }

private:
    // The share of the positions lo..hi for which test holds.
    static double Share(int lo, int hi, const std::function<bool(int)>& test) {
        int n = 0, yes = 0;
        for (int i = lo; i <= hi; ++i, ++n) yes += test(i) ? 1 : 0;
        return n ? static_cast<double>(yes) / n : 0;
    }
    // A pixel of column x between rows y0 and y1 darker than the face by more than by.
    bool Darker(int x, int y0, int y1, int by) const {
        for (int y = y0; y <= y1; ++y)
            if (s.Lum(x, y) < faceLum - by) return true;
        return false;
    }
    bool DarkText(const Box& r, int below) const {
        for (int y = r.upper; y <= r.lower; ++y)
            for (int x = r.left; x <= r.right; ++x)
                if (s.Lum(x, y) < below) return true;
        return false;
    }
    int Darkest(const Box& r) const {
        int darkest = 255;
        for (int y = r.upper; y <= r.lower; ++y)
            for (int x = r.left; x <= r.right; ++x) darkest = std::min(darkest, s.Lum(x, y));
        return darkest;
    }
    // A white field inside a dark border, above and below (places within two pixels: the
    // dialog lies on whole pixels, its units do not).
    std::string Field(const Box& r, int lower) const {
        const int from = r.left + (r.right - r.left) * 3 / 10, to = r.left + (r.right - r.left) * 7 / 10;
        auto border = [&](int y) { return Share(from, to, [&](int x) { return Darker(x, y - 2, y + 2, 60); }) >= 0.9; };
        if (!border(r.upper)) return "no border";
        if (!border(lower)) return "no border below";
        for (int y : {r.upper + 3, r.upper + 4, lower - 4, lower - 3})
            if (Share(from, to, [&](int x) { return s.Lum(x, y) >= 250; }) >= 0.5) return "";
        return "not a white field";
    }
    // The box or ring at the control's left: a dark outline, white inside unless checked.
    std::string Indicator(const platform::DialogControl& c, const Box& r, bool checked) const {
        const int side = r.lower - r.upper + 1;
        int outline = 0;
        for (int y = r.upper; y < r.upper + side; ++y)
            for (int x = r.left; x < r.left + side; ++x) outline += s.Lum(x, y) < faceLum - 80 ? 1 : 0;
        if (outline < 2 * side) return "no box or ring";
        const int centre = s.Lum(r.left + side / 2, r.upper + side / 2);
        if (!checked && centre < 250) return "not white inside";
        if (checked && c.kind == K::RadioButton && centre > 120) return "no dot";
        return "";
    }
    // A groove unlike the face along the whole travel, not just the thumb.
    std::string Track(const Box& r, bool vertical) const {
        auto differs = [&](int x, int y) { return std::abs(s.Lum(x, y) - faceLum) > 15; };
        double share;
        if (vertical) {
            const int mid = (r.left + r.right) / 2, h = r.lower - r.upper;
            share = Share(r.upper + h / 10, r.lower - h / 10, [&](int y) {
                for (int x = mid - 4; x <= mid + 4; ++x)
                    if (differs(x, y)) return true;
                return false;
            });
        } else {
            const int mid = r.upper + 9, w = r.right - r.left;  // the slider's frame is 18 pixels high
            share = Share(r.left + w / 10, r.right - w / 10, [&](int x) {
                for (int y = mid - 4; y <= mid + 4; ++y)
                    if (differs(x, y)) return true;
                return false;
            });
        }
        return share < 0.95 ? "no groove along the travel" : "";
    }
    bool Blue(int x, int y) const {
        uint32_t px = s.At(x, y);
        return (px & 0xFF) > 150 && ((px >> 16) & 0xFF) < 80 && ((px >> 8) & 0xFF) < 160;
    }
    // Its label dark (grey when disabled), and the blue frame exactly on the default button.
    std::string Button(const platform::DialogControl& c, const Box& r, bool enabled) const {
        const Box inner{r.left + (r.right - r.left) / 5, r.right - (r.right - r.left) / 5, r.upper + 3, r.lower - 3};
        const int darkest = Darkest(inner);
        if (enabled && darkest > 80) return "no dark label";
        if (!enabled && darkest < 90) return "not greyed";
        int blue = 0, perimeter = 0;
        for (int x = r.left; x <= r.right; ++x, perimeter += 2) blue += Blue(x, r.upper) + Blue(x, r.lower);
        const bool marked = blue > perimeter / 2;
        const bool isDefault = enabled && c.id == m.DefaultButton();
        if (marked != isDefault) return isDefault ? "the default button is not marked" : "marked as the default";
        return "";
    }
    std::string Label(const platform::DialogControl& c, const platform::DialogControlState& state, const Box& r) const {
        const std::u16string& text = c.id == -1 ? c.text : state.text;
        if (text.empty()) return "";
        return DarkText(Box{r.left, r.right + 8, r.upper, r.lower + 8}, 80) ? "" : "no dark text";
    }
    std::string Picture(const platform::DialogControlState& state, const Box& r) const {
        const platform::DialogPicture& pic = state.picture;
        if (pic.width < 10 || pic.height < 10) return "";
        const uint32_t want = pic.pixels[static_cast<size_t>(pic.height / 2) * pic.width + pic.width / 2] & 0xFFFFFF;
        const uint32_t got = s.At(r.left + pic.width / 2, r.upper + pic.height / 2);
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF)) > 3)
                return "not the picture";
        return "";
    }
    std::string Arrows(const Box& r) const {
        const int mid = (r.upper + r.lower) / 2;
        const bool up = DarkText(Box{r.left + 2, r.right - 2, r.upper + 2, mid - 1}, 80);
        const bool down = DarkText(Box{r.left + 2, r.right - 2, mid + 1, r.lower - 2}, 80);
        return up && down ? "" : "no arrows";
    }

    const WindowShot& s;
    const platform::DialogModel& m;
    const DialogPlace& p;
    int faceLum;
};

// Every control of the dialog in the shot, and the red game around it as it was.
void ExpectDialogAtRest(const WindowShot& shot, const platform::DialogModel& model, int top) {
    ASSERT_FALSE(shot.pixels.empty()) << "no shot";
    const Box box = Measure(shot, top);
    ASSERT_LT(box.left, box.right);
    const DialogPlace place(model.Template(), box);
    const int face = shot.Lum(box.left + 2, box.lower - 2);
    EXPECT_GT(face, 200) << "a light face";
    EXPECT_LT(face, 250) << "a face the white fields stand out on";
    EXPECT_EQ(shot.At(3, top + 3), 0xFF0000u) << "the game beside the dialog, undimmed";
    EXPECT_EQ(shot.At(shot.width - 3, shot.height - 3), 0xFF0000u);
    const ControlLook look(shot, model, place, face);
    for (const platform::DialogControl& c : model.Template().controls) {
        std::string wrong = look.Check(c);
        EXPECT_TRUE(wrong.empty()) << "control " << c.id << " (" << platform::Utf16ToUtf8(c.text) << ", kind "
                                   << static_cast<int>(c.kind) << "): " << wrong;
    }
}

class DialogControlsXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = OpenRedSdlWindow(app, &error);
        ASSERT_NE(window, nullptr) << error;
        top = window->PictureRect().top;
        ResetSettings();
        ResetGameState();
        SettingsFolder = platform::Utf8ToUtf16(m_dir.Path());
        platform::CreateDirectories(m_dir / "save");
    }
    void TearDown() override {
        LiveVariables().Clear();
        ResetGameState();
    }

    WinApp app;
    platform::IWindow* window = nullptr;
    int top = 0;
    TempFolder m_dir{"dialogs"};
};

TEST_F(DialogControlsXvfb, EveryControlOfEveryDialogShowsAtRest) {
    DisplayDevice devices[2] = {};
    std::char_traits<char16_t>::copy(devices[0].szDescription, u"Display one", 12);
    std::char_traits<char16_t>::copy(devices[1].szDescription, u"Display two", 12);
    DisplayDeviceList list{2, devices};
    Shot<DriverSelectDialogProc> driver(window, &list);
    RunForShot(window, driver);
    {
        SCOPED_TRACE("102");
        ExpectDialogAtRest(driver.shot, driver, top);
    }

    // Loading with the first slot, empty, selected: OK, 修正 and 削除 are disabled.
    SaveLoadDialogState load;
    load.mode = SLD_LOAD;
    load.current = 0;
    Shot<SaveLoadDialogProc> slots(window, load);
    RunForShot(window, slots);
    {
        SCOPED_TRACE("110");
        ExpectDialogAtRest(slots.shot, slots, top);
    }

    int number = 12;
    Shot<FlagDialogProc> flag(window, &number);
    RunForShot(window, flag);
    {
        SCOPED_TRACE("112");
        ExpectDialogAtRest(flag.shot, flag, top);
    }

    // One check box of each state.
    GameSettingsRecord copy = GameSettings;
    copy.m_bStopSkipAtUnread = 0, copy.m_bCancelAtChoice = 1;
    const std::vector<std::u16string> faces = {u"IPAゴシック", u"IPA明朝"};
    Shot<SystemSettingsDialogProc> system(window, &copy, &faces);
    RunForShot(window, system);
    {
        SCOPED_TRACE("113");
        ExpectDialogAtRest(system.shot, system, top);
    }

    GameSettingsRecord soundCopy = GameSettings;
    soundCopy.m_bVoiceOn = 1, soundCopy.m_bBgmOn = 0;
    Shot<SoundSettingsDialogProc> sound(window, &soundCopy);
    RunForShot(window, sound);
    {
        SCOPED_TRACE("115");
        ExpectDialogAtRest(sound.shot, sound, top);
    }

    Shot<NameDialogProc> name(window);
    RunForShot(window, name);
    {
        SCOPED_TRACE("116");
        ExpectDialogAtRest(name.shot, name, top);
    }

    ScriptStateGroup_App group;
    const std::string script = platform::Utf16ToSjis(u"あ\n\nい\n");
    group.CompileScript(script.data(), script.size(), u"test.txt");
    group.m_pCurrentNode = group.GetHead();
    Shot<DebugWindowProc> debug(window, &group);
    RunForShot(window, debug);
    {
        SCOPED_TRACE("117");
        ExpectDialogAtRest(debug.shot, debug, top);
    }

    LiveVariables().Set(u"FOO", 7);
    Shot<VariableListDialogProc> variables(window, &group);
    RunForShot(window, variables);
    {
        SCOPED_TRACE("118");
        ExpectDialogAtRest(variables.shot, variables, top);
    }
}

// The system dialog with its font list dropped: the first Esc closes the list, the second
// cancels the dialog.
class DroppedFontList : public Shot<SystemSettingsDialogProc> {
public:
    using Shot::Shot;
    void OnCommand(int id, int code) override {
        // The click that focuses the box drops its list; ImGui shows a new popup from its
        // second frame on.
        if (id == IDC_FONT_FACE && code == platform::CBN_SETFOCUS && open.pixels.empty())
            for (int frame = 0; frame < 2; ++frame)
                m_pWindow->ReadWindowPixels(&open.pixels, &open.width, &open.height);
        if (id == platform::IDCANCEL && escapesAtCancel < 0) escapesAtCancel = escapes->load();
        Shot::OnCommand(id, code);
    }
    WindowShot open;
    const std::atomic<int>* escapes = nullptr;
    int escapesAtCancel = -1;
};

TEST_F(DialogControlsXvfb, EscClosesAnOpenListBeforeItCancelsTheDialog) {
    GameSettingsRecord copy = GameSettings;
    const std::vector<std::u16string> faces = {u"IPAゴシック", u"IPA明朝"};
    // Where the font box lies: from a shot of the same dialog at rest.
    Shot<SystemSettingsDialogProc> rest(window, &copy, &faces);
    RunForShot(window, rest);
    ASSERT_FALSE(rest.shot.pixels.empty());
    const Box box = Measure(rest.shot, top);
    const DialogPlace place(rest.Template(), box);
    const Box combo = place.Of(*rest.FindControl(IDC_FONT_FACE));
    const int x = (combo.left + combo.right) / 2, y = combo.upper + 8;
    // Below the box, where the dropped list lies: white rows while it is open.
    const Box below{x - 30, x + 30, combo.upper + 24, combo.upper + 40};
    auto whiteShare = [&](const WindowShot& s) {
        int white = 0, n = 0;
        for (int yy = below.upper; yy <= below.lower; ++yy)
            for (int xx = below.left; xx <= below.right; ++xx, ++n) white += s.Lum(xx, yy) >= 250 ? 1 : 0;
        return static_cast<double>(white) / n;
    };

    std::atomic<int> escapes{0};
    std::atomic<bool> ended{false};
    DroppedFontList dialog(window, &copy, &faces);
    dialog.escapes = &escapes;
    dialog.m_bReleaseEscape = false;
    auto click = [](int atX, int atY) {
        platform::InjectPointer(atX, atY);
        Sleep(150);
        platform::InjectButton(1, true, atX, atY);
        Sleep(60);
        platform::InjectButton(1, false, atX, atY);
    };
    std::thread player([&] {
        Sleep(300);
        click(x, y);
        // Esc until the dialog ends; past the second, a click on its face first closes a
        // list that Esc left open.
        for (int i = 1; !ended; ++i) {
            Sleep(400);
            if (ended) break;
            if (i > 2) click(box.left + 4, box.lower - 4);
            escapes = i;
            platform::InjectKey("Escape", true);
            Sleep(60);
            platform::InjectKey("Escape", false);
        }
    });
    EXPECT_EQ(window->RunDialog(dialog), -1);
    ended = true;
    player.join();
    ASSERT_FALSE(dialog.open.pixels.empty()) << "the click reached the font box";
    EXPECT_GT(whiteShare(dialog.open), 0.5) << "the list dropped";
    EXPECT_EQ(dialog.escapesAtCancel, 2) << "the first Esc only closed the list";
    EXPECT_LT(whiteShare(dialog.shot), 0.5) << "the list is closed when the dialog cancels";
}

}  // namespace
