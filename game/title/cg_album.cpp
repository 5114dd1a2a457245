// The CG album and the scene replay (see cg_album.h): one page screen over the layout of
// "config.xml", differing in what unlocks an entry and what opening one does. Every sprite
// is held by a view holder and every picture by a reference, so a ScriptException leaving
// a wait takes the page off the screen.
#include "game/title/cg_album.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/shell.h"
#include "app/winapp.h"
#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "dxdraw/view.h"
#include "game/data/config.h"
#include "game/media/compose.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/story/script_app.h"
#include "lib/combase.h"
#include "lib/xml.h"
#include "platform/format.h"
#include "platform/wait_state.h"
#include "script/script_error.h"
#include "script/script_run.h"
#include "script/script_text.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;
using DxDraw::SpriteFrame;

namespace {

constexpr int kButtonCount = 3;
constexpr int kFirstEntryIndex = kButtonCount;  // hover index of the page's first entry

// What tells the album and the replay apart.
struct AlbumKind {
    const char16_t* element;                          // in "config.xml"
    const char16_t* pagePicture;                      // with the page number from 1
    const char16_t* sheet;                            // the thumbnail sheet
    const std::vector<std::u16string>& (*unlocks)();  // the names that unlock entries
    bool replay;
};

const std::vector<std::u16string>& SeenPictures() { return Game().SystemData.SeenCgList; }
const std::vector<std::u16string>& SceneFlags() { return Game().SystemData.SceneFlagNames; }

const AlbumKind kCgAlbum = {u"cgalbum", u"title/cg_p%d", u"title/cg_thumb1", SeenPictures, false};
const AlbumKind kScenePlay = {u"sceneplay", u"title/s_p%d", u"title/s_thumb1", SceneFlags, true};

// A product of layout numbers, held to the int range (the layout comes from a file).
int Times(int a, int b) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(std::clamp<long long>(p, INT32_MIN, INT32_MAX));
}

bool IsUnlocked(const AlbumKind& kind, const std::u16string& flag) {
    for (const std::u16string& name : kind.unlocks())
        if (EqualsIgnoreCase(name.c_str(), flag.c_str())) return true;
    return false;
}

platform::Menu* GameMenu() { return MainApp ? &MainApp->m_menu : nullptr; }

// The menu while a scene is replayed: back to the title and load enabled, the title item
// named for the way back to this screen; its own text again afterwards.
class ReplayMenu {
public:
    ReplayMenu() {
        platform::Menu* menu = GameMenu();
        if (!menu) return;
        menu->Gray(ID_TITLE, false);
        menu->Gray(ID_LOAD, false);
        if (platform::MenuItem* item = menu->Find(ID_TITLE)) {
            m_strSaved = item->text;
            m_bSaved = true;
            item->text = kReplayReturnItemText;
        }
    }
    ~ReplayMenu() {
        platform::Menu* menu = GameMenu();
        platform::MenuItem* item = menu ? menu->Find(ID_TITLE) : nullptr;
        if (item && m_bSaved) item->text = m_strSaved;
    }
    ReplayMenu(const ReplayMenu&) = delete;
    ReplayMenu& operator=(const ReplayMenu&) = delete;

private:
    std::u16string m_strSaved;
    bool m_bSaved = false;
};

// SceneReplayActive set for the scene, cleared on every way out.
struct ReplayActive {
    ReplayActive() { SceneReplayActive = 1; }
    ~ReplayActive() { SceneReplayActive = 0; }
    ReplayActive(const ReplayActive&) = delete;
    ReplayActive& operator=(const ReplayActive&) = delete;
};

class AlbumScreen {
public:
    explicit AlbumScreen(const AlbumKind& kind) : m_Kind(kind) {
        std::unique_ptr<XmlNode> root = ReadConfigXml(Game().Session.ScriptArchive);
        m_Layout = ReadAlbumLayout(*root, kind.element);
        if (!kind.replay) PlayBgmOrVoice(kBgmChannel, Game().Config.CgModeBgmName.c_str(), 0);
    }

    // Until the player leaves; false when a replayed scene asked for a load.
    bool Run() {
        Build();
        const platform::WaitKind kind = m_Kind.replay ? platform::WaitKind::Replay : platform::WaitKind::Album;
        platform::WaitStateScope wait(platform::WaitState::Of(kind));
        for (;;) {
            WaitFrame();
            const int hit = Hover();
            if (InputState.m_uPressed & IN_MOUSE_R) return true;
            if (!(InputState.m_uPressed & IN_MOUSE_L) || hit < 0) continue;
            if (hit == AlbumLayout::kExit) return true;
            if (hit == AlbumLayout::kPrev) {
                if (m_nPage > 0) TurnTo(m_nPage - 1);
            } else if (hit == AlbumLayout::kNext) {
                if (m_nPage < LastPage()) TurnTo(m_nPage + 1);
            } else if (m_vUnlocked[static_cast<size_t>(hit - kFirstEntryIndex)]) {
                if (!Open(PageEntries()[static_cast<size_t>(hit - kFirstEntryIndex)])) return false;
            }
        }
    }

private:
    int LastPage() const { return m_Layout.pages.empty() ? 0 : static_cast<int>(m_Layout.pages.size()) - 1; }
    // The entries of the current page (none for a layout without pages).
    const std::vector<AlbumEntry>& PageEntries() const {
        static const std::vector<AlbumEntry> kNone;
        return m_Layout.pages.empty() ? kNone : m_Layout.pages[static_cast<size_t>(m_nPage)];
    }

    void TurnTo(int page) {
        m_nPage = page;
        Build();
    }

    SpriteFrame EntryFrame(const AlbumEntry& entry, bool unlocked, bool lit) const {
        const int row = unlocked ? entry.sheetRow : m_Layout.entryCount;
        const int x = unlocked && lit ? m_Layout.hoverColumn : 0;
        return PartFrameAt(x, Times(row, m_Layout.rowPitch), m_Layout.cellWidth, m_Layout.cellHeight);
    }
    static SpriteFrame ButtonFrame(const AlbumButton& b, bool lit) {
        return lit ? PartFrameAt(b.hoverX, b.hoverY, b.width, b.height)
                   : PartFrameAt(b.normalX, b.normalY, b.width, b.height);
    }

    // The page from nothing: its picture, one sprite per entry, the three buttons on top.
    void Build() {
        m_vEntries.clear();
        for (auto& button : m_Buttons) button.Reset();
        m_Background.Reset();
        m_pSheet.Reset();
        m_pPage.Reset();
        m_vRects.clear();
        m_vUnlocked.clear();

        GameState& game = Game();
        const std::u16string pageName = platform::FormatString(m_Kind.pagePicture, m_nPage + 1);
        m_pPage = LoadScreenPicture(pageName.c_str());
        m_pSheet = LoadScreenPicture(m_Kind.sheet);
        m_Background = AddScreenSprite(m_pPage.Get(), nullptr, 0, 0, 0);

        for (const AlbumButton& b : m_Layout.buttons) m_vRects.push_back(RECT{b.x, b.y, b.x + b.width, b.y + b.height});
        for (const AlbumEntry& entry : PageEntries()) {
            const bool unlocked = IsUnlocked(m_Kind, entry.flag);
            const SpriteFrame frame = EntryFrame(entry, unlocked, false);
            m_vEntries.push_back(AddScreenSprite(m_pSheet.Get(), &frame, 0, entry.x, entry.y));
            m_vUnlocked.push_back(unlocked);
            m_vRects.push_back(RECT{entry.x, entry.y, entry.x + m_Layout.cellWidth, entry.y + m_Layout.cellHeight});
        }
        for (int i = 0; i < kButtonCount; ++i) {
            const AlbumButton& b = m_Layout.buttons[i];
            const SpriteFrame frame = ButtonFrame(b, false);
            m_Buttons[i] = AddScreenSprite(m_pPage.Get(), &frame, 0, b.x, b.y);
        }
        if (m_nPage == 0) m_Buttons[AlbumLayout::kPrev]->Hide();
        if (m_nPage == LastPage()) m_Buttons[AlbumLayout::kNext]->Hide();
        m_Hover.Init();
        if (m_Kind.replay) PlayBgmOrVoice(kBgmChannel, game.Config.TitleBgmName.c_str(), 0);
    }

    int Hover() {
        return UpdateHover(m_Hover, m_vRects, [this](int index, bool lit) { SetLit(index, lit); });
    }

    // Locked entries keep their frame under the pointer.
    void SetLit(int index, bool lit) {
        if (index < 0 || index >= static_cast<int>(m_vRects.size())) return;
        if (index < kFirstEntryIndex) {
            const SpriteFrame frame = ButtonFrame(m_Layout.buttons[index], lit);
            m_Buttons[index]->SetFrame(&frame);
            return;
        }
        const size_t i = static_cast<size_t>(index - kFirstEntryIndex);
        if (!m_vUnlocked[i]) return;
        const SpriteFrame frame = EntryFrame(PageEntries()[i], true, lit);
        m_vEntries[i]->SetFrame(&frame);
    }

    void ShowPage(bool shown) {
        auto show = [shown](ViewHolder<DxSprite>& sprite) {
            if (sprite) shown ? sprite->Show() : sprite->Hide();
        };
        show(m_Background);
        for (auto& sprite : m_vEntries) show(sprite);
        for (auto& sprite : m_Buttons) show(sprite);
    }

    // Opens an unlocked entry; false when a replayed scene asked for a load.
    bool Open(const AlbumEntry& entry) { return m_Kind.replay ? Replay(entry) : View(entry); }

    // The entry's pictures one after another on left clicks, from the first again after
    // the last, until a right click.
    bool View(const AlbumEntry& entry) {
        ShowPage(false);
        const std::vector<std::u16string>& pictures = entry.pictures;
        for (size_t i = 0; !pictures.empty() && ComposeCgModeImage(pictures[i].c_str()) != 0;)
            i = (i + 1) % pictures.size();
        ShowPage(true);
        Build();
        return true;
    }

    // The page break before the entry's label. A label the script lacks, or one without a
    // page break before it, is a script error of the layout: shown in the exception box,
    // and the replay stays (null).
    static TextScript::ScriptStateNode* FindReplayPage(ScriptStateGroup_App* script, const AlbumEntry& entry) {
        try {
            TextScript::ScriptStateNode* page = script->FindLabel(entry.flag.c_str());
            if (!page) ThrowScriptError(0, u"ラベルが見つかりません。[%s]", entry.flag.c_str());
            return page;
        } catch (const TextScript::ScriptError2& error) {
            ShowExceptionBox(ScriptErrorRecord(script->m_strFileName.c_str(), error, u"Runtime"));
            return nullptr;
        }
    }

    // The scene played from the page break before its label, on an empty scene.
    bool Replay(const AlbumEntry& entry) {
        ScriptStateGroup_App* script = Game().Run.RunningScript;
        TextScript::ScriptStateNode* page = script ? FindReplayPage(script, entry) : nullptr;
        if (!page) return true;
        ShowPage(false);
        int result = 0;
        {
            ReplayMenu menu;
            ReplayActive active;
            ClearSceneBlocks();
            // While the scene plays the replay waits for nothing; the scene's pages publish.
            platform::WaitStateScope playing(platform::WaitState{});
            result = script->Run(page->m_nPage);
        }
        if (result >= RS_LOAD_SLOT) return false;
        ShowPage(true);
        Build();
        return true;
    }

    const AlbumKind& m_Kind;
    AlbumLayout m_Layout;
    int m_nPage = 0;
    // The pictures outlive the sprites that show them (members go in reverse order).
    ComPtr<DxSurface> m_pPage;
    ComPtr<DxSurface> m_pSheet;
    ViewHolder<DxSprite> m_Background;
    std::vector<ViewHolder<DxSprite>> m_vEntries;
    ViewHolder<DxSprite> m_Buttons[kButtonCount];
    std::vector<RECT> m_vRects;     // the buttons, then the page's entries
    std::vector<bool> m_vUnlocked;  // per entry of the page
    HoverTracker m_Hover;
};

}  // namespace

void PrefetchAlbumPictures() {
    for (const AlbumKind* kind : {&kCgAlbum, &kScenePlay}) {
        PrefetchScriptImage(Game().Session.ScriptArchive, platform::FormatString(kind->pagePicture, 1).c_str());
        PrefetchScriptImage(Game().Session.ScriptArchive, kind->sheet);
    }
}

void ShowCgAlbum() { AlbumScreen(kCgAlbum).Run(); }

void ShowScenePlay() {
    bool stayed = true;
    {
        AlbumScreen screen(kScenePlay);
        stayed = screen.Run();
    }
    if (!stayed) throw ScriptException{SX_LOAD};
}
