// The music and effect commands: WAV starts or stops the music, S1A/S1B/S1M and
// S2A/S2B/S2M play, loop or stop the effects of channels 1 and 2. Each records what it
// started in its scene block, so that a loaded save plays the music and the loops again.
#include "game/media/game_sound.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "script/script_node.h"
#include "script/script_text.h"
#include "sound/sound.h"

using TextScript::ScriptStateNode;

namespace {

bool IsStopName(const char16_t* name) { return EqualsIgnoreCase(name, u"00"); }

SceneStateBlock& EffectBlock(int channel) { return Game().SceneBlocks[channel == kSe1Channel ? SceneSe1 : SceneSe2]; }

// The block is written before the effect plays.
ScriptStateNode* PlayEffect(ScriptStateNode* node, int channel, uint8_t kind) {
    SetSceneBlock(&EffectBlock(channel), kind, FirstArgument(node));
    PlaySe(channel, FirstArgument(node), kind == SE_LOOP ? 1 : 0);
    return node->GetNext();
}

ScriptStateNode* StopEffect(ScriptStateNode* node, int channel) {
    EffectBlock(channel).kind = SE_NONE;
    StopStream(GetChannelKey(channel));
    return node->GetNext();
}

}  // namespace

ScriptStateNode* ExecuteWav(ScriptStateNode* node) {
    const char16_t* name = FirstArgument(node);
    GameState& game = Game();
    if (IsStopName(name)) {
        StopStream(GetChannelKey(kBgmChannel));
        game.SceneBlocks[SceneBgm].kind = BGM_NONE;
    } else {
        PlayBgmOrVoice(kBgmChannel, name, 0);
        SetSceneBlock(&game.SceneBlocks[SceneBgm], BGM_PLAYING, name);
    }
    return node->GetNext();
}

ScriptStateNode* ExecuteS1a(ScriptStateNode* node) { return PlayEffect(node, kSe1Channel, SE_ONCE); }
ScriptStateNode* ExecuteS1b(ScriptStateNode* node) { return PlayEffect(node, kSe1Channel, SE_LOOP); }
ScriptStateNode* ExecuteS1m(ScriptStateNode* node) { return StopEffect(node, kSe1Channel); }
ScriptStateNode* ExecuteS2a(ScriptStateNode* node) { return PlayEffect(node, kSe2Channel, SE_ONCE); }
ScriptStateNode* ExecuteS2b(ScriptStateNode* node) { return PlayEffect(node, kSe2Channel, SE_LOOP); }
ScriptStateNode* ExecuteS2m(ScriptStateNode* node) { return StopEffect(node, kSe2Channel); }
