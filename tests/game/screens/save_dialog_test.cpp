// The save and load dialog's model under a player's notifications: which buttons an empty,
// used or damaged slot allows, the overwrite and delete questions, Enter in the comment
// field, the preview, the ">" line, LastSaveSlot, the comment cut to what the file keeps,
// and a save that cannot be written.
#include "game/screens/save_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "dxdraw/surface.h"
#include "lib/combase.h"
#include "platform/headless/input_headless.h"
#include "platform/headless/window_headless.h"
#include "platform/msgbox.h"
#include "tests/game/save_fixture.h"

namespace {

using platform::IDCANCEL;
using platform::IDOK;

// Drives the dialog's model directly, with message boxes answered from a prepared list. List
// indexes count from 0 and slot files from 1, so index 4 is slot 5 throughout these tests.
class SaveDialogTest : public SaveTest {
protected:
    SaveDialogTest() { platform::SetMessageBoxHost(&boxes); }
    // The host pointer is cleared while boxes still exists, since members are destroyed after this
    // body. FrameWindow may point to a window local to a test, which is already gone by now.
    ~SaveDialogTest() override {
        platform::SetMessageBoxHost(nullptr);
        FrameWindow = nullptr;
    }

    // A slot file with a comment and a thumbnail of one colour (none: all zero).
    void MakeSlot(int slot, const std::u16string& comment, const uint32_t* colour = nullptr, int tag = 0) {
        SlotFileContents c;
        c.comment = platform::Utf16ToSjis(comment);
        c.time = SlotTime{2026, 12, 6, 19, 8, 30, 15, 0};
        // Without a colour the thumbnail area keeps its zeros, which the preview must treat as no
        // picture.
        if (colour) {
            ComPtr<DxDraw::DxSurface> s(DxDraw::CreateSurface(32));
            s->Create(280, 210);
            s->Fill(nullptr, *colour, 255);
            c.thumbnail = MakeThumbnailArea(s.Get());
        }
        // TagOf reads the first variable back, so a test can tell which save a file holds.
        c.variables.emplace_back("TAG", tag);
        const std::vector<uint8_t> bytes = BuildSlotFile(c);
        WriteText(SlotFile(slot), std::string(bytes.begin(), bytes.end()));
    }
    // The file exists but does not parse as a slot, so it counts as damaged and not as empty.
    void DamageSlot(int slot) { WriteText(SlotFile(slot), std::string(100, '\7')); }
    // An unreadable header gives "(none)", which keeps a missing or damaged slot apart from one
    // with an empty comment.
    std::u16string CommentOf(int slot) {
        SaveSlotHead head;
        return ReadSlotHeader(slot, &head) ? platform::SjisToUtf16(head.comment) : u"(none)";
    }
    // Calls OnInit itself, so no window is needed. current is the index of the last saved slot, or
    // -1 for none, and it decides the marked line and the first selection.
    std::unique_ptr<SaveLoadDialogProc> Open(int mode, int current = -1) {
        SaveLoadDialogState state;
        state.mode = mode;
        state.current = current;
        auto dialog = std::make_unique<SaveLoadDialogProc>(state);
        dialog->OnInit();
        return dialog;
    }
    static bool Enabled(const SaveLoadDialogProc& d, int id) { return d.State(id).enabled; }
    // Counts every box since boxes was last replaced, failure notices included.
    size_t Questions() const { return boxes.Shown().size(); }

    platform::HeadlessMessageBoxHost boxes;
};

// A damaged slot can only be deleted, an empty one allows nothing, and an intact one allows all
// three buttons.
TEST_F(SaveDialogTest, WhatASlotAllowsWhenLoading) {
    MakeSlot(2, u"ふつう");
    DamageSlot(3);
    struct Case {
        const char* name;
        int index;
        bool ok, rewrite, remove;
    };
    const Case cases[] = {
        {"empty", 0, false, false, false},
        {"intact", 1, true, true, true},
        {"damaged", 2, false, false, true},
    };
    auto dialog = Open(SLD_LOAD);
    EXPECT_EQ(dialog->Caption(), u"ロード");
    EXPECT_EQ(dialog->State(IDC_SLOT_LIST).items.size(), 99u);
    EXPECT_NE(dialog->State(IDC_SLOT_LIST).items[2].find(u"読み込めない"), std::u16string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dialog->PlayerSelect(IDC_SLOT_LIST, c.index));
        EXPECT_EQ(Enabled(*dialog, IDOK), c.ok);
        EXPECT_EQ(Enabled(*dialog, IDC_SLOT_REWRITE), c.rewrite);
        EXPECT_EQ(Enabled(*dialog, IDC_SLOT_DELETE), c.remove);
        // The press itself reports whether the button could be used, so a disabled OK has to
        // refuse it.
        EXPECT_EQ(dialog->PlayerPress(IDOK), c.ok);
        // A double click on the list is another way to load and must not get round a disabled OK.
        dialog->PlayerDoubleClick(IDC_SLOT_LIST);
        EXPECT_EQ(dialog->Ended(), c.ok);
        if (c.ok) {
            EXPECT_EQ(dialog->Result(), c.index);
        }
        // An ended dialog is of no use to the next case, so a fresh one takes its place.
        if (dialog->Ended()) dialog = Open(SLD_LOAD);
    }
    EXPECT_EQ(Questions(), 0u);
}

TEST_F(SaveDialogTest, SavingAsksOnlyBeforeOverwriting) {
    MakeSlot(5, u"前のデータ", nullptr, 1);
    struct Case {
        const char* name;
        int index;
        const char* answer;
        bool ended;
        size_t questions;
    };
    // The order matters: "no" comes before "yes" because both use slot 5, and the refusal must
    // still find the old comment there. The empty slot's answer stays unused, as no question is
    // asked.
    const Case cases[] = {
        {"empty slot", 3, "yes", true, 0},
        {"used slot, no", 4, "no", false, 1},
        {"used slot, yes", 4, "yes", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning to the same object clears the boxes shown so far and leaves the host pointer
        // set in the constructor valid.
        boxes = platform::HeadlessMessageBoxHost();
        boxes.SetAnswers(c.answer);
        auto dialog = Open(SLD_SAVE);
        EXPECT_EQ(dialog->Caption(), u"セーブ");
        EXPECT_EQ(dialog->State(IDOK).text, u"セーブ");
        EXPECT_FALSE(dialog->State(IDC_SLOT_REWRITE).shown);
        ASSERT_TRUE(dialog->PlayerSelect(IDC_SLOT_LIST, c.index));
        ASSERT_TRUE(dialog->PlayerSetText(IDC_SLOT_COMMENT, u"新しいデータ"));
        ASSERT_TRUE(dialog->PlayerPress(IDOK));
        EXPECT_EQ(dialog->Ended(), c.ended);
        EXPECT_EQ(Questions(), c.questions);
        if (c.questions) {
            EXPECT_EQ(boxes.Shown()[0].caption, u"上書き");
            EXPECT_EQ(boxes.Shown()[0].text, u"5番のデータに上書きしてもよろしいですか？");
        }
        // A refused overwrite must leave the file as it was, so the old comment is expected
        // whenever the dialog stays open.
        EXPECT_EQ(CommentOf(c.index + 1), c.ended ? u"新しいデータ" : u"前のデータ");
        if (c.ended) {
            EXPECT_EQ(dialog->Result(), c.index);
        }
    }
}

// What Enter does depends on the focus. In the comment field it writes the new comment to the slot
// and moves the focus to the list, so a second Enter loads.
TEST_F(SaveDialogTest, EnterInTheCommentFieldRewritesInsteadOfLoading) {
    MakeSlot(2, u"古いコメント");
    auto dialog = Open(SLD_LOAD, 1);
    EXPECT_EQ(dialog->State(IDC_SLOT_COMMENT).text, u"古いコメント");
    ASSERT_TRUE(dialog->PlayerFocus(IDC_SLOT_COMMENT));
    ASSERT_TRUE(dialog->PlayerSetText(IDC_SLOT_COMMENT, u"新しいコメント"));
    ASSERT_TRUE(dialog->PlayerPress(dialog->DefaultButton()));
    EXPECT_FALSE(dialog->Ended());
    EXPECT_EQ(CommentOf(2), u"新しいコメント");
    EXPECT_EQ(dialog->Focus(), IDC_SLOT_LIST);
    // The rewritten line shows the new comment, and refreshing it must not lose the selection, or
    // the next Enter would have no slot to load.
    EXPECT_EQ(dialog->State(IDC_SLOT_LIST).selection, 1);
    EXPECT_NE(dialog->State(IDC_SLOT_LIST).items[1].find(u"新しいコメント"), std::u16string::npos);
    // Enter again, now with the focus on the list: the slot is loaded.
    ASSERT_TRUE(dialog->PlayerPress(IDOK));
    EXPECT_TRUE(dialog->Ended());
    EXPECT_EQ(dialog->Result(), 1);
}

TEST_F(SaveDialogTest, ThePreviewShowsTheThumbnailOrGrey) {
    const uint32_t red = 0xE01010;
    MakeSlot(1, u"絵あり", &red);
    MakeSlot(2, u"絵なし");
    struct Case {
        const char* name;
        int index;
        uint32_t colour;
    };
    // Index 2 is slot 3, which has no file. It must show the same grey as a slot whose thumbnail
    // is all zero, and not the picture of the slot selected before.
    const Case cases[] = {{"thumbnail", 0, red}, {"all zero", 1, kPreviewGrey}, {"empty slot", 2, kPreviewGrey}};
    auto dialog = Open(SLD_LOAD);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dialog->PlayerSelect(IDC_SLOT_LIST, c.index));
        const platform::DialogPicture& p = dialog->State(IDC_SLOT_THUMBNAIL).picture;
        ASSERT_EQ(p.width, 140);
        ASSERT_EQ(p.height, 105);
        // The 280 x 210 source is twice the preview in each direction. First and last pixel are
        // opposite corners, so a picture filled only in part would be noticed.
        EXPECT_EQ(p.pixels.front(), c.colour);
        EXPECT_EQ(p.pixels.back(), c.colour);
    }
}

TEST_F(SaveDialogTest, TheLastSavedSlotIsMarkedAndSelected) {
    const uint32_t blue = 0x1010E0;
    MakeSlot(5, u"最後", &blue);
    struct Case {
        int current;
        int selection;
        uint32_t preview;
    };
    // With -1 nothing is selected and the preview is grey, even though slot 5 has a thumbnail.
    for (const Case& c : {Case{4, 4, blue}, Case{-1, -1, kPreviewGrey}}) {
        SCOPED_TRACE(c.current);
        auto dialog = Open(SLD_LOAD, c.current);
        const auto& items = dialog->State(IDC_SLOT_LIST).items;
        // Checks the whole list: just the line at current starts with ">", and with -1 no line
        // does.
        for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i][0] == u'>', static_cast<int>(i) == c.current) << i;
        EXPECT_EQ(dialog->State(IDC_SLOT_LIST).selection, c.selection);
        EXPECT_EQ(dialog->State(IDC_SLOT_THUMBNAIL).picture.pixels[0], c.preview);
    }
}

TEST_F(SaveDialogTest, DeleteAsksAndKeepsTheDialogOpen) {
    DamageSlot(7);
    // "no" goes first because the file has to survive for the "yes" pass.
    for (const char* answer : {"no", "yes"}) {
        SCOPED_TRACE(answer);
        boxes = platform::HeadlessMessageBoxHost();
        boxes.SetAnswers(answer);
        auto dialog = Open(SLD_LOAD);
        ASSERT_TRUE(dialog->PlayerSelect(IDC_SLOT_LIST, 6));
        ASSERT_TRUE(dialog->PlayerPress(IDC_SLOT_DELETE));
        ASSERT_EQ(Questions(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, u"削除");
        EXPECT_EQ(boxes.Shown()[0].text, u"7番のデータを削除してもよろしいですか？");
        EXPECT_FALSE(dialog->Ended());
        EXPECT_EQ(Exists(SlotFile(7)), std::string(answer) == "no");
        // Once the file is deleted the slot is empty, so its delete button goes grey while the
        // dialog stays open.
        EXPECT_EQ(Enabled(*dialog, IDC_SLOT_DELETE), std::string(answer) == "no");
    }
}

TEST_F(SaveDialogTest, TheCommentIsCutToWhatTheFileKeeps) {
    // 17 full-width characters are 34 Shift-JIS bytes: 16 of them fit the file's 32.
    const std::u16string typed = u"あいうえおかきくけこさしすせそたち";
    ASSERT_EQ(typed.size(), 17u);
    auto dialog = Open(SLD_SAVE);
    ASSERT_TRUE(dialog->PlayerSelect(IDC_SLOT_LIST, 0));
    ASSERT_TRUE(dialog->PlayerSetText(IDC_SLOT_COMMENT, typed));
    // The cut is made as the text is set, before anything is saved, so field and file agree.
    EXPECT_EQ(dialog->State(IDC_SLOT_COMMENT).text, typed.substr(0, 16)) << "the player sees what was kept";
    ASSERT_TRUE(dialog->PlayerPress(IDOK));
    EXPECT_EQ(CommentOf(1), typed.substr(0, 16));
    // Half-width letters mixed in: never half a character.
    dialog = Open(SLD_SAVE);
    ASSERT_TRUE(dialog->PlayerSelect(IDC_SLOT_LIST, 1));
    ASSERT_TRUE(dialog->PlayerSetText(IDC_SLOT_COMMENT, u"a" + typed));
    // "a" takes one byte and 15 full-width characters take 30, 31 in all. A sixteenth would need
    // 33, so the last byte stays unused.
    EXPECT_EQ(dialog->State(IDC_SLOT_COMMENT).text, u"a" + typed.substr(0, 15));
}

TEST_F(SaveDialogTest, ASaveThatCannotBeWrittenKeepsTheDialogOpen) {
    MakeSlot(4, u"無事なデータ", nullptr, 9);
    // The folder cannot take the new file: the old slot must stay whole.
    boxes.SetAnswers("yes,ok");
    auto dialog = Open(SLD_SAVE);
    ASSERT_TRUE(dialog->PlayerSelect(IDC_SLOT_LIST, 3));
    // Changed only after the slot was selected, so the list was filled from the real folder and
    // only the write meets the missing one.
    SettingsFolder = platform::Utf8ToUtf16(m_dir / "gone");  // a settings folder with no "save" folder
    ASSERT_TRUE(dialog->PlayerPress(IDOK));
    // Put back before TagOf, because SlotFile follows the settings folder and the old slot lies in
    // the first one.
    SettingsFolder = platform::Utf8ToUtf16(m_dir.Path());
    EXPECT_FALSE(dialog->Ended());
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().caption, u"セーブ");
    EXPECT_EQ(TagOf(SlotFile(4)), 9);
}

// The dialog run by the window's host, as the menu and the title run it.
TEST_F(SaveDialogTest, LastSaveSlotFollowsASaveAndNotALoad) {
    platform::HeadlessWindow window(800, 600, std::make_unique<platform::HeadlessInputSource>());
    // ShowSaveLoadDialog runs its dialog through this window, so the pointer has to be set before
    // the first call.
    FrameWindow = &window;
    std::string error;
    // Each dialog shown uses up one line, in order: save at index 4 with a comment, load index 1,
    // then cancel.
    ASSERT_TRUE(
        window.DialogScript().Load("110: set 1021=4; set 1023=\"はじめての夜\"; press 1\n"
                                   "110: set 1021=1; press 1\n"
                                   "110: press 2\n",
                                   &error))
        << error;
    // The second dialog loads index 1, and OK is only enabled when slot 2 holds an intact save.
    MakeSlot(2, u"二番");
    EXPECT_EQ(ShowSaveLoadDialog(SLD_SAVE), 4);
    // The index is stored, not the slot number: 4 stands for the file of slot 5.
    EXPECT_EQ(Game().SystemData.LastSaveSlot, 4);
    EXPECT_EQ(CommentOf(5), u"はじめての夜");
    EXPECT_EQ(ShowSaveLoadDialog(SLD_LOAD), 1);
    // Loading index 1 must not move the mark, and neither may the cancelled save below, which
    // returns -1.
    EXPECT_EQ(Game().SystemData.LastSaveSlot, 4);
    EXPECT_EQ(ShowSaveLoadDialog(SLD_SAVE), -1);
    EXPECT_EQ(Game().SystemData.LastSaveSlot, 4);
}

}  // namespace
