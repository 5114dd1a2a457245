// The picture and character commands: GRP composes a background or event picture (or
// cuts or fades the screen to black or white), CHR a character picture in place of the
// picture, CHL a character layer; each waits in the staging picture for the next text and
// is recorded in the scene blocks. FLS flashes the screen white; SFS unlocks a replay scene.
#include <string>

#include "app/frame.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/data/system_data.h"
#include "game/media/compose.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "game/story/transition.h"
#include "script/script_node.h"
#include "script/script_text.h"
#include "script/variables.h"

using TextScript::ScriptStateNode;

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr size_t kSeenPrefixUnits = 3;
constexpr uint32_t kFlashMs = 100;

// The screen made solid: at once with instant transitions, else faded.
void MakeSolid(uint32_t colour, void (*fade)()) {
    if (InstantTransitions()) CutToSolid(colour);
    else fade();
}

void RecordSeenPrefix(const std::u16string& name) {
    std::u16string prefix = name.substr(0, kSeenPrefixUnits);
    if (!IsCgSeen(prefix.c_str())) Game().SystemData.SeenCgList.push_back(prefix);
}

}  // namespace

ScriptStateNode* ExecuteGrp(ScriptStateNode* node) {
    GameState& game = Game();
    const std::u16string name = FirstArgument(node);
    if (EqualsIgnoreCase(name.c_str(), u"BLACK")) {
        MakeSolid(kBlack, FadeToBlack);
        game.SceneBlocks[SceneGrp].kind = GRP_BLACK;
    } else if (EqualsIgnoreCase(name.c_str(), u"WHITE")) {
        MakeSolid(kWhite, FadeToWhite);
        game.SceneBlocks[SceneGrp].kind = GRP_WHITE;
    } else {
        SetSceneBlock(&game.SceneBlocks[SceneGrp], GRP_PICTURE, name.c_str());
        RecordSeenPrefix(name);
        ComposeGrpImage(name.c_str());
        game.Modes.PendingTransition |= PT_NEW_PICTURE;
    }
    game.SceneBlocks[SceneChl].kind = CHL_NONE;
    return node->GetNext();
}

ScriptStateNode* ExecuteChr(ScriptStateNode* node) {
    GameState& game = Game();
    SetSceneBlock(&game.SceneBlocks[SceneGrp], GRP_CHARACTER, FirstArgument(node));
    game.SceneBlocks[SceneChl].kind = CHL_NONE;
    ComposeCharacterImage(FirstArgument(node), SN_CHR);
    game.Modes.PendingTransition |= PT_NEW_PICTURE;
    return node->GetNext();
}

ScriptStateNode* ExecuteChl(ScriptStateNode* node) {
    GameState& game = Game();
    SetSceneBlock(&game.SceneBlocks[SceneChl], CHL_PICTURE, FirstArgument(node));
    ComposeCharacterImage(FirstArgument(node), SN_CHL);
    game.Modes.PendingTransition |= PT_NEW_PICTURE;
    return node->GetNext();
}

ScriptStateNode* ExecuteFls(ScriptStateNode* node) {
    const int32_t count = GetValue(FirstArgument(node), 0);
    // Over everything, the message window included; gone on every way out.
    ViewHolder<DxDraw::DxSurfaceSprite32> flash(new DxDraw::DxSurfaceSprite32(kScreenWidth, kScreenHeight));
    flash->Fill(nullptr, kWhite, 255);
    flash->Hide();
    if (ssGroup* screen = Game().Session.ScreenView) screen->AddChild(flash.Get());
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
    std::vector<std::u16string>& flags = Game().SystemData.SceneFlagNames;
    const std::u16string name = FirstArgument(node);
    for (const std::u16string& flag : flags)
        if (EqualsIgnoreCase(flag.c_str(), name.c_str())) return node->GetNext();
    flags.push_back(UpperCase(name.c_str()));
    return node->GetNext();
}
