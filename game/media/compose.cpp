// Composed pictures (see compose.h).
#include "game/media/compose.h"

#include "app/frame.h"
#include "app/input.h"
#include "app/winapp.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "lib/combase.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "script/script_node.h"
#include "script/script_text.h"

using DxDraw::DxSurface;

namespace {

// Turns a picture name into a list of layer names with x offsets, then loads and blits them in
// list order, so that a later layer covers an earlier one. GRP and character names are split by
// different rules but share the drawing loop, and both land on the scene's ScenePicture, over
// whatever it already holds. The album view uses the GRP split on a surface of its own and keeps
// its caller waiting until a click.
constexpr int kPrefixUnits = 3;
constexpr size_t kCharacterNameUnits = 7;

// A pair of a character name; "00" (exactly) is absent.
bool PairPresent(const std::u16string& pair) { return pair != u"00"; }

}  // namespace

// The first match wins, so an entry placed after "*" is never reached. Only the letter passed in
// is upper-cased: a table entry in lower case would not match it.
int32_t CharacterX(const std::vector<CharacterPosition>& table, char16_t letter) {
    char16_t upper = UpperCaseUnit(letter);
    for (const CharacterPosition& entry : table)
        if (entry.letter == upper || entry.letter == u'*') return entry.x;
    return 0;
}

std::vector<ComposeLayer> GrpLayers(const std::u16string& name) {
    if (name.size() != 7 && name.size() != 9) return {};
    const std::u16string prefix = name.substr(0, kPrefixUnits);
    const size_t positions = name.size() - kPrefixUnits;
    std::vector<ComposeLayer> layers = {{prefix + std::u16string(positions, u'0'), 0}};
    // "ABC1020" gives "ABC0000", "ABC1000" and "ABC0020": a layer keeps its character at its own
    // position and has "0" at the others. A name with only zeros after the prefix gives just the
    // base.
    for (size_t i = 0; i < positions; ++i) {
        char16_t c = name[kPrefixUnits + i];
        if (c == u'0') continue;
        std::u16string layer = prefix + std::u16string(positions, u'0');
        layer[kPrefixUnits + i] = c;
        layers.push_back({layer, 0});
    }
    return layers;
}

std::vector<ComposeLayer> CharacterLayers(const std::u16string& name, const std::vector<CharacterPosition>& table) {
    if (name.size() < kCharacterNameUnits) return {};
    const std::u16string letter = name.substr(0, 1);
    // With x 200 for "A", "A010203" gives "H010000" at 0, then "A000200" and "A000003" at 200. The
    // background does not depend on the letter and is not shifted. Characters past the seventh are
    // ignored.
    const std::u16string background = name.substr(1, 2), first = name.substr(3, 2), second = name.substr(5, 2);
    const int32_t x = CharacterX(table, name[0]);
    std::vector<ComposeLayer> layers;
    if (PairPresent(background)) layers.push_back({u"H" + background + u"0000", 0});
    if (PairPresent(first)) layers.push_back({letter + u"00" + first + u"00", x});
    if (PairPresent(second)) layers.push_back({letter + u"0000" + second, x});
    return layers;
}

void ComposeLayers(DxSurface* target, const std::vector<ComposeLayer>& layers, const char16_t* message) {
    DxDraw::BlendRecord record;
    record.flags = DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource) | DxDraw::ModeSrcTransparent;
    for (const ComposeLayer& layer : layers) {
        ComPtr<DxSurface> picture = LoadScriptLayer(Game().Session.ScriptArchive, layer.name.c_str());
        if (!picture) {
            platform::ShowMessageBox(MainApp, u"エラー", platform::FormatString(message, layer.name.c_str()),
                                     platform::MB_OK);
            continue;
        }
        // With a null target the layers are still loaded, so missing ones are still reported.
        if (target) target->Blt(layer.x, 0, picture.Get(), nullptr, nullptr, &record);
    }
}

void ComposeGrpImage(const char16_t* name) {
    ComposeLayers(Game().Scene.ScenePicture, GrpLayers(name ? name : u""), u"GRP:画像ファイル %s がありません。");
}

void ComposeCharacterImage(const char16_t* name, int kind) {
    const bool chr = kind == SN_CHR;
    ComposeLayers(Game().Scene.ScenePicture,
                  CharacterLayers(name ? name : u"", chr ? Game().Config.ChrPositions : Game().Config.ChlPositions),
                  chr ? u"CHR:画像ファイル %s がありません。" : u"CHL:画像ファイル %s がありません。");
}

int ComposeCgModeImage(const char16_t* name) {
    ComPtr<DxSurface> picture(DxDraw::CreateSurface(32));
    picture->Create(kScreenWidth, kScreenHeight);
    // A null name or one of the wrong length adds no layers, yet the view still opens and waits
    // for a click.
    ComposeLayers(picture.Get(), GrpLayers(name ? name : u""), u"CG-MODE:画像ファイル %s がありません。");
    // Closed before the picture is released, however the wait ends.
    ViewHolder<DxDraw::DxSprite> view = AddScreenSprite(picture.Get(), nullptr, 0, 0, 0);
    for (;;) {
        WaitFrame();
        if (InputState.m_uPressed & IN_MOUSE_L) return 1;
        if (InputState.m_uPressed & IN_MOUSE_R) return 0;
    }
}
