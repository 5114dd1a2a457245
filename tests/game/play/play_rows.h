// The form of a played flow: a row is a machine with data, then one or more starts of the
// program, each with its scripts and what a player then sees and keeps. Observations are
// small named checks over the run's outcome and the machine's files.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/play/play_fixture.h"

namespace play {

// One check after a start; it reports through gtest's EXPECT macros.
struct Observation {
    std::string what;
    std::function<void(Machine&, const Outcome&)> check;
};

struct Start {
    Session session;
    std::vector<Observation> expect;
    std::function<void(Machine&)> before = {};  // between the previous start and this one
};

struct Row {
    std::string name;
    DataForm data = DataForm::Archives;
    std::vector<Start> starts;
    std::function<void(Machine&)> prepare;  // before the first start (damage, fixture data)

    Row(std::string rowName, DataForm form, std::vector<Start> runs, std::function<void(Machine&)> before = {})
        : name(std::move(rowName)), data(form), starts(std::move(runs)), prepare(std::move(before)) {}
};

// Rows print as their names in test output.
inline void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The test name of a row.
struct RowName {
    std::string operator()(const ::testing::TestParamInfo<Row>& param) const { return param.param.name; }
};

// A moment of a run as a when line counts it: frames after the frame that follows the nth
// time (from 1) the game published state; with no state, the start of the run.
struct Moment {
    std::string state;
    int frames = 0;
    int nth = 1;

    std::string Text() const {
        if (state.empty()) return "the start";
        return std::to_string(frames) + " frames after " + state + (nth > 1 ? " (" + std::to_string(nth) + ")" : "");
    }
    // Its time in seconds in the outcome's run; false when the state was never published.
    bool Seconds(const Outcome& out, double* seconds) const {
        *seconds = 0;
        if (state.empty()) return true;
        const StateLine* line = out.Published(state, nth);
        if (line) *seconds = out.Seconds(line->frame + 1 + frames);
        return line != nullptr;
    }
};

// The rectangle around all of a published state's rectangles (empty without any).
inline RECT Around(const std::vector<RECT>& rects) {
    if (rects.empty()) return RECT{0, 0, 0, 0};
    RECT all = rects[0];
    for (const RECT& r : rects) {
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    }
    return all;
}

inline void PlayRow(const Row& row) {
    Machine machine(row.name);
    machine.InstallDemo(row.data);
    if (::testing::Test::HasFatalFailure()) return;
    if (row.prepare) row.prepare(machine);
    int n = 0;
    for (const Start& start : row.starts) {
        ++n;
        if (start.before) start.before(machine);
        machine.History().push_back(machine.Run(start.session));
        const Outcome& out = machine.History().back();
        SCOPED_TRACE("start " + std::to_string(n) + "; boxes:\n" + out.BoxText() + "states:\n" + out.StateText() +
                     "stderr:\n" + out.debug);
        for (const Observation& o : start.expect) {
            SCOPED_TRACE(o.what);
            o.check(machine, out);
        }
    }
}

// Clicks through the brand logo: into full opacity, out of the hold, out of the fade. The
// logo publishes no state, so the clicks go by frames; the title that follows does.
inline Input PastTheLogo() {
    Input in;
    in.Move(0, 400, 300).Click(10, 400, 300).Click(20, 400, 300).Click(30, 400, 300);
    return in;
}

// --- observations -------------------------------------------------------------------

inline Observation ExitsWith(int code) {
    return {"exits with " + std::to_string(code), [code](Machine&, const Outcome& out) {
                EXPECT_FALSE(out.signalled) << "killed by a signal";
                EXPECT_EQ(out.exitCode, code);
            }};
}

// A box, dialog or drawn yes/no box whose log line holds every piece.
inline Observation Shows(std::vector<std::string> pieces) {
    std::string what = "a box with";
    for (const std::string& p : pieces) what += " [" + p + "]";
    return {what, [pieces](Machine&, const Outcome& out) { EXPECT_NE(out.FindBox(pieces), nullptr); }};
}

inline Observation ShowsNo(std::vector<std::string> pieces) {
    std::string what = "no box with";
    for (const std::string& p : pieces) what += " [" + p + "]";
    return {what, [pieces](Machine&, const Outcome& out) { EXPECT_EQ(out.FindBox(pieces), nullptr); }};
}

inline Observation ShowsNoBoxes() {
    return {"no box at all", [](Machine&, const Outcome& out) { EXPECT_TRUE(out.boxes.empty()); }};
}

// The run was over before the frame or the capture: nothing was drawn there.
inline Observation EndedBefore(Shot shot) {
    return {"ended before " + shot.Text(),
            [shot](Machine&, const Outcome& out) { EXPECT_EQ(out.At(shot).width, 0) << "still running"; }};
}

inline Observation Captured(Shot shot) {
    return {shot.Text() + " captured", [shot](Machine&, const Outcome& out) {
                ASSERT_EQ(out.At(shot).width, 800);
                EXPECT_EQ(out.At(shot).height, 600);
            }};
}

// The mean brightness of a rectangle of a captured frame lies in [low, high].
inline Observation Brightness(Shot frame, int x, int y, int w, int h, double low, double high) {
    return {"brightness of " + frame.Text() + " at " + std::to_string(x) + "," + std::to_string(y),
            [=](Machine&, const Outcome& out) {
                const Frame& f = out.At(frame);
                ASSERT_EQ(f.width, 800) << "frame not captured";
                double b = f.Brightness(x, y, w, h);
                EXPECT_GE(b, low);
                EXPECT_LE(b, high);
            }};
}
inline Observation Brightness(Shot frame, double low, double high) {
    return Brightness(frame, 0, 0, 800, 600, low, high);
}
// The same over the rectangles of a state the game published (its first time).
inline Observation BrightnessOver(Shot frame, const std::string& state, double low, double high) {
    return {"brightness of " + frame.Text() + " over " + state, [=](Machine& m, const Outcome& out) {
                const RECT r = Around(out.RectsOf(state));
                ASSERT_GT(r.right, r.left) << state << " not published with rectangles";
                Brightness(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, low, high).check(m, out);
            }};
}

// The pixel at x, y of a captured frame is near the colour (0xRRGGBB): each channel within
// the tolerance.
inline Observation Colour(Shot frame, int x, int y, uint32_t rgb, int tolerance = 24) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%06X", rgb);
    return {frame.Text() + " at " + std::to_string(x) + "," + std::to_string(y) + " is #" + hex,
            [=](Machine&, const Outcome& out) {
                const Frame& f = out.At(frame);
                ASSERT_EQ(f.width, 800) << "frame not captured";
                uint32_t p = f.At(x, y);
                for (int shift : {16, 8, 0}) {
                    int got = static_cast<int>(p >> shift & 255), want = static_cast<int>(rgb >> shift & 255);
                    EXPECT_LE(std::abs(got - want), tolerance) << "pixel " << std::hex << p;
                }
            }};
}

// Two captured frames differ in at least share of a rectangle's pixels (or, with share 0,
// are the same there).
inline Observation Differ(Shot a, Shot b, double share, int x = 0, int y = 0, int w = 800, int h = 600) {
    return {a.Text() + " and " + b.Text() + (share > 0 ? " differ" : " are alike"), [=](Machine&, const Outcome& out) {
                ASSERT_EQ(out.At(a).width, 800) << a.Text() << " not captured";
                ASSERT_EQ(out.At(b).width, 800) << b.Text() << " not captured";
                double d = out.At(a).Difference(out.At(b), x, y, w, h);
                if (share > 0) {
                    EXPECT_GE(d, share);
                } else {
                    EXPECT_LE(d, 0.002);
                }
            }};
}
inline Observation Alike(Shot a, Shot b, int x = 0, int y = 0, int w = 800, int h = 600) {
    return Differ(a, b, 0, x, y, w, h);
}
// The same over the rectangles of a state the game published (its first time).
inline Observation DifferOver(Shot a, Shot b, double share, const std::string& state) {
    return {a.Text() + " and " + b.Text() + " differ over " + state, [=](Machine& m, const Outcome& out) {
                const RECT r = Around(out.RectsOf(state));
                ASSERT_GT(r.right, r.left) << state << " not published with rectangles";
                Differ(a, b, share, r.left, r.top, r.right - r.left, r.bottom - r.top).check(m, out);
            }};
}

// Sound was played (or not) between two times in seconds after a moment.
inline Observation Sounds(double from, double to, bool heard, Moment at = {}) {
    return {std::string(heard ? "sound" : "silence") + " between " + std::to_string(from) + " and " +
                std::to_string(to) + " s after " + at.Text(),
            [=](Machine&, const Outcome& out) {
                ASSERT_GT(out.sound.rate, 0) << "no sound written";
                double t = 0;
                ASSERT_TRUE(at.Seconds(out, &t)) << at.state << " never published";
                double level = out.sound.Level(t + from, t + to);
                if (heard) {
                    EXPECT_GT(level, 30.0);
                } else {
                    EXPECT_LT(level, 30.0);
                }
            }};
}

// After a time, sound is heard in one stretch only (gaps under 50 ms belong to it), as long
// as seconds within a tenth, and beginning no earlier than a time: a sound played once, not
// started again while it played and not played twice.
inline Observation HeardOnceFor(double after, double notAfter, double seconds, Moment at = {}) {
    return {"one stretch of " + std::to_string(seconds) + " s after " + std::to_string(after) + " s, from " +
                std::to_string(notAfter) + " s on, after " + at.Text(),
            [=](Machine&, const Outcome& out) {
                ASSERT_GT(out.sound.rate, 0) << "no sound written";
                double t0 = 0;
                ASSERT_TRUE(at.Seconds(out, &t0)) << at.state << " never published";
                const double from = t0 + after, notBefore = t0 + notAfter;
                constexpr double kSlice = 0.01, kGap = 0.05;
                std::vector<std::pair<double, double>> stretches;
                for (double t = from; t + kSlice <= out.sound.Seconds(); t += kSlice) {
                    if (out.sound.Level(t, t + kSlice) < 30.0) continue;
                    if (stretches.empty() || t - stretches.back().second > kGap) stretches.push_back({t, t});
                    stretches.back().second = t + kSlice;
                }
                ASSERT_EQ(stretches.size(), 1u) << "stretches of sound after " << from << " s";
                EXPECT_GE(stretches[0].first, notBefore) << "begins too early";
                EXPECT_NEAR(stretches[0].second - stretches[0].first, seconds, 0.1)
                    << "from " << stretches[0].first << " s";
            }};
}

// A file of the settings folder exists (or not).
inline Observation Keeps(const std::string& leaf, bool exists = true) {
    return {(exists ? "keeps " : "has no ") + leaf,
            [=](Machine& m, const Outcome&) { EXPECT_EQ(fs::exists(m.Settings(leaf)), exists) << m.Settings(leaf); }};
}

inline Observation KeepsSlot(int n, bool exists = true) {
    return {"slot " + std::to_string(n) + (exists ? " kept" : " absent"),
            [=](Machine& m, const Outcome&) { EXPECT_EQ(fs::exists(m.Slot(n)), exists) << m.Slot(n); }};
}

// "velm.ini" holds key=value in section.
inline Observation Ini(const std::string& section, const std::string& key, const std::string& value) {
    return {"velm.ini [" + section + "] " + key + "=" + value, [=](Machine& m, const Outcome&) {
                EXPECT_EQ(IniValue(ReadText(m.Settings("velm.ini")), section, key), value);
            }};
}

// The slot's file holds the comment (kept in Shift-JIS).
inline Observation SlotComment(int n, const std::string& comment) {
    return {"slot " + std::to_string(n) + " has the comment " + comment, [=](Machine& m, const Outcome&) {
                EXPECT_NE(ReadText(m.Slot(n)).find(ToSjis(comment)), std::string::npos);
            }};
}

// A frame of this start beside a frame of an earlier start, in a rectangle: alike (at most
// share of the pixels differ) or not (more than share differ).
inline Observation BesideEarlier(bool alike, size_t start, Shot earlierFrame, Shot frame, double share, int x, int y,
                                 int w, int h) {
    return {frame.Text() + (alike ? " like " : " unlike ") + earlierFrame.Text() + " of start " + std::to_string(start),
            [=](Machine& m, const Outcome& out) {
                const Frame& before = m.Earlier(start).At(earlierFrame);
                ASSERT_EQ(before.width, 800) << "earlier frame not captured";
                ASSERT_EQ(out.At(frame).width, 800) << "frame not captured";
                double d = out.At(frame).Difference(before, x, y, w, h);
                if (alike) {
                    EXPECT_LE(d, share);
                } else {
                    EXPECT_GT(d, share);
                }
            }};
}
inline Observation LikeEarlier(size_t start, Shot earlierFrame, Shot frame, double share = 0.002, int x = 0, int y = 0,
                               int w = 800, int h = 600) {
    return BesideEarlier(true, start, earlierFrame, frame, share, x, y, w, h);
}
inline Observation UnlikeEarlier(size_t start, Shot earlierFrame, Shot frame, double share, int x = 0, int y = 0,
                                 int w = 800, int h = 600) {
    return BesideEarlier(false, start, earlierFrame, frame, share, x, y, w, h);
}

// This start played what an earlier one played up to a time, and something more after it:
// the difference of the two outputs is silent before and heard between from and to.
inline Observation SoundAddedToEarlier(size_t start, double sameUntil, double from, double to, Moment at = {}) {
    return {"the same sound as start " + std::to_string(start) + " until " + std::to_string(sameUntil) +
                " s, more between " + std::to_string(from) + " and " + std::to_string(to) + " s after " + at.Text(),
            [=](Machine& m, const Outcome& out) {
                double t = 0;
                ASSERT_TRUE(at.Seconds(out, &t)) << at.state << " never published";
                const Sound& before = m.Earlier(start).sound;
                ASSERT_GT(out.sound.rate, 0) << "no sound written";
                ASSERT_EQ(out.sound.rate, before.rate);
                Sound difference = out.sound;
                for (size_t i = 0; i < difference.samples.size(); ++i) {
                    int earlier = i < before.samples.size() ? before.samples[i] : 0;
                    difference.samples[i] =
                        static_cast<int16_t>(std::clamp(difference.samples[i] - earlier, -32768, 32767));
                }
                EXPECT_LT(difference.Level(0, t + sameUntil), 1.0);
                EXPECT_GT(difference.Level(t + from, t + to), 100.0);
            }};
}

// A file that the row's preparation remembered is byte for byte what it was.
inline Observation Untouched(const std::string& leaf) {
    return {leaf + " untouched", [=](Machine& m, const Outcome&) { EXPECT_TRUE(m.Unchanged(leaf)) << leaf; }};
}

inline Observation DebugSays(const std::string& text) {
    return {"debug output holds " + text,
            [=](Machine&, const Outcome& out) { EXPECT_NE(out.debug.find(text), std::string::npos) << out.debug; }};
}

inline Observation Custom(const std::string& what, std::function<void(Machine&, const Outcome&)> check) {
    return {what, std::move(check)};
}

}  // namespace play
