// Where the demo's screens answer, for the tests that play it: the places its
// "config.xml" gives (as the demo's sources hold it; the build packs the same bytes) and the
// title menu's items there, from the game's item geometry.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/title/item_menu.h"
#include "platform/types.h"

namespace velm_test {

inline const std::string& DemoConfig() {
    static const std::string text = [] {
        std::ifstream in(VELM_DEMO_SOURCE "/config.xml", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }();
    return text;
}

// The numbers of the nth attribute name="a,b,..." after the start of the first element
// named element: DemoConfigNumbers("cgalbum", "next") gives the album's next button.
inline std::vector<int> DemoConfigNumbers(const std::string& element, const std::string& attribute, int nth = 1) {
    std::vector<int> numbers;
    const std::string& config = DemoConfig();
    size_t at = config.find("<" + element);
    for (int i = 0; i < nth && at != std::string::npos; ++i) at = config.find(" " + attribute + "=\"", at + 1);
    if (at == std::string::npos) {
        ADD_FAILURE() << "config.xml has no " << attribute << " in " << element;
        return numbers;
    }
    std::istringstream in(config.substr(at + attribute.size() + 3));
    for (int n; in >> n;) {
        numbers.push_back(n);
        if (in.peek() != ',') break;
        in.ignore();
    }
    return numbers;
}

inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The title menu's top left.
inline POINT DemoMenuPlace() {
    const std::vector<int> menu = DemoConfigNumbers("title", "menu");
    return menu.size() == 2 ? POINT{menu[0], menu[1]} : POINT{0, 0};
}
// An item of a title menu whose top left is menu, offsetY below its top.
inline POINT MenuItem(POINT menu, int offsetY) {
    return Centre(RECT{menu.x, menu.y + offsetY, menu.x + kItemWidth, menu.y + offsetY + kItemHeight});
}

}  // namespace velm_test
