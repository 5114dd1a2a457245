// END, END1 and END2: the scene fades to black under a sprite of its own, three quiet
// seconds pass, the ending roll plays (END and END2), and the run goes back to the title.
#include "app/frame.h"
#include "dxdraw/sprite.h"
#include "game/media/screen_parts.h"
#include "game/screens/ending_roll.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "game/window/scene_window.h"
#include "script/script_node.h"

using TextScript::ScriptStateNode;

namespace {

constexpr int kEndingFadeStep = 5;
constexpr uint32_t kEndingQuietMs = 3000;

// The black sprite stays in the top layer until the run's tear-down removes the scene.
void FadeSceneToBlack() {
    auto* black = new DxDraw::DxSurfaceSprite32(kScreenWidth, kScreenHeight);
    black->Fill(nullptr, 0, 255);
    black->m_Blend.flags = kOpBlendPlain;
    black->m_Blend.level = 0;
    Game().Scene.SceneLayers[kSceneLayerCount - 1]->AddChild(black);
    for (int level = 0; level <= 255; level += kEndingFadeStep) {
        black->m_Blend.level = static_cast<int16_t>(level);
        black->SetDirty(DxDraw::DIRTY_WHOLE);
        WaitFrame();
    }
}

[[noreturn]] void EndStory(bool roll) {
    FadeSceneToBlack();
    if (ISceneWindow* window = Game().Scene.GameMessageWindow) window->View()->Hide();
    Game().Modes.MessageOnScreen = 0;
    WaitFrame();
    WaitTimeOrInput(kEndingQuietMs, 0);
    if (roll) PlayEndingRoll();
    throw ScriptException{SX_TITLE};
}

}  // namespace

ScriptStateNode* ExecuteEnd(ScriptStateNode*) { EndStory(true); }
ScriptStateNode* ExecuteEnd1(ScriptStateNode*) { EndStory(false); }
ScriptStateNode* ExecuteEnd2(ScriptStateNode*) { EndStory(true); }
