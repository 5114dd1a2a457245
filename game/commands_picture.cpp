// The picture and character commands: GRP composes a background or event picture (or
// cuts or fades the screen to black or white), CHR a character picture in place of the
// picture, CHL a character layer; each waits in the staging picture for the next text and
// is recorded in the scene blocks. FLS flashes the screen white; SFS unlocks a replay scene.
#include <string>

#include "app/frame.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/commands_story.h"
#include "game/compose.h"
#include "game/game_state.h"
#include "game/holders.h"
#include "game/system_data.h"
#include "game/transition.h"
#include "script/script_node.h"
#include "script/variables.h"

using TextScript::ScriptStateNode;

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr size_t kSeenPrefixUnits = 3;
constexpr int kFlashWidth = 800, kFlashHeight = 600;
constexpr uint32_t kFlashMs = 100;

const char16_t* Argument(const ScriptStateNode* node) {
    const char16_t* text = node->GetArgument(0);
    return text ? text : u"";
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// The screen made solid: at once with instant transitions, else faded.
void MakeSolid(uint32_t colour, void (*fade)()) {
    if (InstantTransitions()) CutToSolid(colour);
    else fade();
}

void RecordSeenPrefix(const std::u16string& name) {
    std::u16string prefix = name.substr(0, kSeenPrefixUnits);
    if (!IsCgSeen(prefix.c_str())) Game().SeenCgList.push_back(prefix);
}

}  // namespace

ScriptStateNode* ExecuteGrp(ScriptStateNode* node) {
    GameState& game = Game();
    const std::u16string name = Argument(node);
    if (SameIgnoringCase(name, u"BLACK")) {
        MakeSolid(kBlack, FadeToBlack);
        game.SceneGrp.kind = 0;
    } else if (SameIgnoringCase(name, u"WHITE")) {
        MakeSolid(kWhite, FadeToWhite);
        game.SceneGrp.kind = 1;
    } else {
        SetSceneBlock(&game.SceneGrp, 2, name.c_str());
        RecordSeenPrefix(name);
        ComposeGrpImage(name.c_str());
        game.PendingTransition |= PT_NEW_PICTURE;
    }
    game.SceneChl.kind = 0;
    return node->GetNext();
}

ScriptStateNode* ExecuteChr(ScriptStateNode* node) {
    GameState& game = Game();
    SetSceneBlock(&game.SceneGrp, 3, Argument(node));
    game.SceneChl.kind = 0;
    ComposeCharacterImage(Argument(node), SN_CHR);
    game.PendingTransition |= PT_NEW_PICTURE;
    return node->GetNext();
}

ScriptStateNode* ExecuteChl(ScriptStateNode* node) {
    GameState& game = Game();
    SetSceneBlock(&game.SceneChl, 1, Argument(node));
    ComposeCharacterImage(Argument(node), SN_CHL);
    game.PendingTransition |= PT_NEW_PICTURE;
    return node->GetNext();
}

ScriptStateNode* ExecuteFls(ScriptStateNode* node) {
    const int32_t count = GetValue(Argument(node), 0);
    // Over everything, the message window included; gone on every way out.
    ViewHolder<DxDraw::DxSurfaceSprite32> flash(new DxDraw::DxSurfaceSprite32(kFlashWidth, kFlashHeight));
    flash->Fill(nullptr, kWhite, 255);
    flash->Hide();
    if (ssGroup* screen = Game().ScreenView) screen->AddChild(flash.Get());
    for (int32_t i = 0; i < count; ++i) {
        flash->Show();
        WaitTimeOrInput(kFlashMs, 0);
        if (i == count - 1) break;
        flash->Hide();
        WaitTimeOrInput(kFlashMs, 0);
    }
    // The scene ends white under the message window.
    flash.Reset();
    CutToSolid(kWhite);
    return node->GetNext();
}

ScriptStateNode* ExecuteSfs(ScriptStateNode* node) {
    std::vector<std::u16string>& flags = Game().SceneFlagNames;
    const std::u16string name = Argument(node);
    for (const std::u16string& flag : flags)
        if (SameIgnoringCase(flag, name)) return node->GetNext();
    std::u16string upper = name;
    for (char16_t& c : upper) c = Upper(c);
    flags.push_back(upper);
    return node->GetNext();
}
