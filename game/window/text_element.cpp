// BuildTextElements (see text_element.h).
#include "game/window/text_element.h"

#include "game/state/game_state.h"

namespace {

// The hero name that "#" followed by c stands for, or null.
const char16_t* HeroNameFor(char16_t c) {
    if (c == u'1') return Game().SystemData.HeroFamilyName.c_str();
    if (c == u'2') return Game().SystemData.HeroGivenName.c_str();
    return nullptr;
}

}  // namespace

TextElement* BuildTextElements(const void*, TextElement* elements, size_t limit, const char16_t* text) {
    if (limit == 0) return elements;
    TextElement* out = elements;
    TextElement* const last = elements + (limit - 1);  // where the TE_END must go at the latest
    auto put = [&](char16_t unit) {
        if (out == last) return false;
        *out++ = TextElement{TE_CHAR, unit};
        return true;
    };
    for (const char16_t* p = text; p && *p;) {
        const char16_t* name = p[0] == u'#' ? HeroNameFor(p[1]) : nullptr;
        if (name) {
            // The name's units go in as they are: a "#1" inside it stays two characters.
            for (size_t i = 0; i < kHeroNameUnits && name[i]; ++i)
                if (!put(name[i])) break;
            p += 2;
        } else if (!put(*p++)) {
            break;
        }
        if (out == last) break;
    }
    *out++ = TextElement{TE_END, 0};
    return out;
}
