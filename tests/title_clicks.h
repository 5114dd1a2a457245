// An input script that plays a headless game through the screens before the story: the
// brand logo cut short and a new game started from every title screen, so that tests of
// the start-up and of the story reach the story.
#pragma once

#include <string>

namespace velm_test {

// Up to lastFrame, a click every five frames, by turns on the title's start item (with
// TitleMenuPos 520, 292 or 300) and on "いいえ" of the prologue question. The clicks cut
// the brand logo short, start a new game from every title screen, and decline skipping
// the prologue.
inline std::string TitleClicks(int lastFrame) {
    std::string script;
    for (int frame = 2, turn = 0; frame + 1 <= lastFrame; frame += 5, turn ^= 1) {
        script += std::to_string(frame) + (turn ? ": mouse=410,210 buttons=L\n" : ": mouse=620,368 buttons=L\n");
        script += std::to_string(frame + 1) + ": buttons=\n";
    }
    return script;
}

}  // namespace velm_test
