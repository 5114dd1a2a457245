// The application window and its menu commands (see winapp.h).
#include "app/winapp.h"

#include "app/frame.h"
#include "app/game_commands.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/speed.h"
#include "platform/input.h"
#include "platform/msgbox.h"

// Set by the constructor and cleared by the destructor, so it points at the WinApp made last while
// that one lives.
WinApp* MainApp = nullptr;

platform::Menu MakeGameMenu() {
    using platform::MenuItem;
    auto item = [](const char16_t* text, int id) {
        MenuItem m;
        m.text = text;
        m.id = id;
        return m;
    };
    auto popup = [](const char16_t* text, std::vector<MenuItem> items) {
        MenuItem m;
        m.text = text;
        m.items = std::move(items);
        return m;
    };
    // Gives the four items consecutive ids from first, so each group's ids must run from slow to
    // fastest without a gap: ID_AUTO_SLOW yields 40022 to 40025.
    auto speeds = [&](int first) {
        return std::vector<MenuItem>{item(u"遅い", first), item(u"普通", first + 1), item(u"速い", first + 2),
                                     item(u"最速", first + 3)};
    };
    platform::Menu menu;
    menu.popups.push_back(popup(
        u"システム",
        {popup(u"描画速度", {item(u"通常", ID_SKIP_1), item(u"２倍速", ID_SKIP_2), item(u"４倍速", ID_SKIP_4),
                             item(u"８倍速", ID_SKIP_8), item(u"１６倍速", ID_SKIP_16), item(u"自動", ID_SKIP_AUTO)}),
         popup(u"メッセージ", {popup(u"表示", speeds(ID_MSG_SLOW)), popup(u"オート速度", speeds(ID_AUTO_SLOW))}),
         item(u"サウンド設定", ID_SOUND_SETTINGS), item(u"システム設定", ID_SYSTEM_SETTINGS),
         item(u"名前変更", ID_NAME), item(u"マニュアル", ID_MANUAL), MenuItem{}, item(u"終了(&X)", ID_EXIT)}));
    menu.popups.push_back(popup(u"シナリオ", {item(u"タイトルに戻る(&X)", ID_TITLE), MenuItem{},
                                              item(u"セーブする(&S)", ID_SAVE), item(u"ロードする(&L)", ID_LOAD)}));
    // Has to stay at position 2, because CreateMainWindow removes this popup by position.
    menu.popups.push_back(popup(u"デバッグ", {item(u"変数表示", ID_DEBUG_VARIABLES)}));
    return menu;
}

// A linear search by setting, not by id: 8 gives ID_SKIP_8, 0 gives ID_SKIP_AUTO, and 3, which is
// not in the table, falls through to ID_SKIP_1.
int DrawSpeedItemFor(int skipFrame) {
    for (const DrawSpeedItem& item : kDrawSpeedItems)
        if (item.skipFrame == skipFrame) return item.id;
    return ID_SKIP_1;
}

// Of the three flags the first stands for Alt and the second for Ctrl. The ids come back to
// WindowProc as WM_COMMAND, like those of menu items.
std::vector<platform::Accelerator> MakeGameAccelerators() {
    return {{platform::kKeyF10, false, false, false, ID_F10},
            {platform::kKeyReturn, true, false, false, ID_TOGGLE_SCREEN},
            {platform::kKeyZ, false, true, false, ID_GOBACK}};
}

WinApp::WinApp() { MainApp = this; }

WinApp::~WinApp() {
    // If a later WinApp has taken over MainApp, the pointer and the input accelerators belong to
    // it and are left alone.
    if (MainApp == this) {
        MainApp = nullptr;
        InputSetAccelerators({});
    }
    if (FrameWindow == m_hWnd) FrameWindow = nullptr;
}

bool WinApp::CreateMainWindow(bool debugMenu, std::string* error) {
    m_menu = MakeGameMenu();
    if (!debugMenu) m_menu.DeletePopup(2);
    // The base gets a pointer to the member, not a copy, so m_menu has to stay in place while the
    // window uses it.
    m_hMenu = &m_menu;
    m_pClass = std::make_unique<WindowClass>();
    m_pClass->InitForModule(u"VELM");
    // Kept for the record (see WindowClass): the platform window acts on none of these.
    m_pClass->style |= CS_OWNDC;
    m_pClass->hbrBackground = BLACK_BRUSH;
    m_pClass->hIcon = m_pClass->hIconSm = 103;
    // A class name can be registered once, so a second window in the same process uses the class
    // already there.
    if (!FindWindowClass(u"VELM")) m_pClass->Register();
    RECT rect{0, 0, 800, 600};
    // On failure the accelerators and FrameWindow stay untouched; MainApp is still set, since the
    // constructor did that.
    if (!Create(0, u"VELM", u"Lumivale　体験版", 0x10CA0000, &rect, nullptr, &m_menu, error)) return false;
    m_hWnd->SetAccelerators(MakeGameAccelerators());
    InputSetAccelerators(MakeGameAccelerators());
    FrameWindow = m_hWnd;
    return true;
}

void WinApp::ReacquireInput() { InputReacquire(); }

// Cases that return have dealt with the message; those that break pass it on to DxFrame.
intptr_t WinApp::WindowProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    using namespace platform;
    switch (msg) {
    case WM_CLOSE:
        // "No" is the default button, so a stray Enter does not quit. "Yes" only raises
        // QuitRequested; the window is not destroyed here.
        if (ShowMessageBox(this, u"終了", u"終了してもよろしいですか？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
            IDYES)
            QuitRequested = 1;
        return 0;
    case WM_ACTIVATEAPP:
        // The base runs first, so that AppActive takes over the state m_bActive has after this
        // message.
        DxFrame::WindowProc(msg, wParam, lParam);
        AppActive = m_bActive;
        return 0;
    case WM_SETCURSOR: return TWindow::WindowProc(msg, wParam, lParam);
    case WM_CHAR: PostTypedChar(static_cast<char16_t>(wParam & 0xFFFF), static_cast<uint32_t>(lParam)); return 0;
    case WM_COMMAND: {
        int id = static_cast<int>(wParam & 0xFFFF);
        if (id < ID_EXIT || id > ID_MANUAL) break;
        switch (id) {
        case ID_EXIT:
            // Goes through WM_CLOSE so that the menu asks the same question as the window's close
            // button.
            if (m_hWnd) m_hWnd->SendMessage(WM_CLOSE, 0, 0);
            return 0;
        case ID_TOGGLE_SCREEN: ToggleFullScreen(); return 0;
        case ID_TITLE: PendingMenuRequest = MR_TITLE; return 0;
        case ID_SKIP_1:
        case ID_SKIP_2:
        case ID_SKIP_4:
        case ID_SKIP_8:
        case ID_SKIP_16:
        case ID_SKIP_AUTO: {
            // The id doubles as table index, so kDrawSpeedItems must keep the order of the ids:
            // ID_SKIP_8 is 40007 - 40004 = 3, the entry with setting 8 and word 7.
            const DrawSpeedItem& item = kDrawSpeedItems[id - ID_SKIP_1];
            m_menu.CheckRadio(ID_SKIP_1, ID_SKIP_AUTO, id);
            if (ScreenSkipReload && ScreenSkipCounter) {
                *ScreenSkipReload = *ScreenSkipCounter = item.skipWord;
                SkipFrame = item.skipFrame;
            }
            return 0;
        }
        case ID_SAVE:
            if (GameCommands().ShowSaveLoadDialog(0) != -1) GameCommands().ShowNotice(u"セーブしました", 2000);
            return 0;
        case ID_LOAD: {
            int slot = GameCommands().ShowSaveLoadDialog(1);
            if (slot != -1) {
                // The slot is stored before the request is raised, so whoever acts on MR_LOAD
                // finds it. A result of -1 leaves both as they were.
                GameCommands().SetPendingLoadSlot(slot);
                PendingMenuRequest = MR_LOAD;
            }
            return 0;
        }
        case ID_GOBACK:
            if (ShowMessageBox(this, u"確認", u"シナリオを少し戻ります。よろしいですか？", MB_YESNO) == IDYES)
                PendingMenuRequest = MR_GOBACK;
            return 0;
        case ID_DEBUG_VARIABLES: GameCommands().ShowDebugWindow(); return 0;
        case ID_FLAGS: GameCommands().ShowFlagDialog(); return 0;
        case ID_MSG_SLOW:
        case ID_MSG_NORMAL:
        case ID_MSG_FAST:
        case ID_MSG_FASTEST:
            m_menu.CheckRadio(ID_MSG_SLOW, ID_MSG_FASTEST, id);
            // The menu runs from slow to fastest but the table from 0 to 400 percent, so the index
            // is reversed: ID_MSG_FAST gives 3 - 2 = 1, which is 50 percent.
            SetMessageSpeed(3 - (id - ID_MSG_SLOW));
            return 0;
        case ID_AUTO_FIRST:
        case ID_AUTO_SLOW:
        case ID_AUTO_NORMAL:
        case ID_AUTO_FAST:
        case ID_AUTO_FASTEST: {
            // Maps the id offset to the wait table: slow takes index 4 (1000 ms), normal 3 (600
            // ms), fast 2 (100 ms) and fastest 1 (1 ms). Offset 0, the group start without an
            // item, means no wait.
            static const int kIndex[] = {0, 4, 3, 2, 1};
            m_menu.CheckRadio(ID_AUTO_FIRST, ID_AUTO_FASTEST, id);
            SetAutoWait(kIndex[id - ID_AUTO_FIRST]);
            return 0;
        }
        case ID_SOUND_SETTINGS: GameCommands().ShowSoundSettings(); return 0;
        case ID_SYSTEM_SETTINGS: GameCommands().ShowSystemSettings(); return 0;
        case ID_NAME: GameCommands().ShowNameDialog(); return 0;
        case ID_MANUAL: GameCommands().ShowManual(); return 0;
        default: break;  // 40002, 40015, 40016, 40026: no effect
        }
        break;
    }
    default: break;
    }
    return DxFrame::WindowProc(msg, wParam, lParam);
}
