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
        SCOPED_TRACE("start " + std::to_string(n) + "; boxes:\n" + out.BoxText() + "stderr:\n" + out.debug);
        for (const Observation& o : start.expect) {
            SCOPED_TRACE(o.what);
            o.check(machine, out);
        }
    }
}

// Clicks through the brand logo: into full opacity, out of the hold, out of the fade;
// the title has faded in by frame 60.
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

// The run was over before the frame: nothing was drawn there.
inline Observation EndedBefore(int frame) {
    return {"ended before frame " + std::to_string(frame),
            [frame](Machine&, const Outcome& out) { EXPECT_EQ(out.At(frame).width, 0) << "still running"; }};
}

inline Observation Captured(int frame) {
    return {"frame " + std::to_string(frame) + " captured", [frame](Machine&, const Outcome& out) {
                ASSERT_EQ(out.At(frame).width, 800);
                EXPECT_EQ(out.At(frame).height, 600);
            }};
}

// The mean brightness of a rectangle of a captured frame lies in [low, high].
inline Observation Brightness(int frame, int x, int y, int w, int h, double low, double high) {
    return {"brightness of frame " + std::to_string(frame) + " at " + std::to_string(x) + "," + std::to_string(y),
            [=](Machine&, const Outcome& out) {
                const Frame& f = out.At(frame);
                ASSERT_EQ(f.width, 800) << "frame not captured";
                double b = f.Brightness(x, y, w, h);
                EXPECT_GE(b, low);
                EXPECT_LE(b, high);
            }};
}
inline Observation Brightness(int frame, double low, double high) { return Brightness(frame, 0, 0, 800, 600, low, high); }

// The pixel at x, y of a captured frame is near the colour (0xRRGGBB): each channel within
// the tolerance.
inline Observation Colour(int frame, int x, int y, uint32_t rgb, int tolerance = 24) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%06X", rgb);
    return {"frame " + std::to_string(frame) + " at " + std::to_string(x) + "," + std::to_string(y) + " is #" + hex,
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
inline Observation Differ(int a, int b, double share, int x = 0, int y = 0, int w = 800, int h = 600) {
    return {"frames " + std::to_string(a) + " and " + std::to_string(b) + (share > 0 ? " differ" : " are alike"),
            [=](Machine&, const Outcome& out) {
                ASSERT_EQ(out.At(a).width, 800) << "frame " << a << " not captured";
                ASSERT_EQ(out.At(b).width, 800) << "frame " << b << " not captured";
                double d = out.At(a).Difference(out.At(b), x, y, w, h);
                if (share > 0) {
                    EXPECT_GE(d, share);
                } else {
                    EXPECT_LE(d, 0.002);
                }
            }};
}
inline Observation Alike(int a, int b, int x = 0, int y = 0, int w = 800, int h = 600) { return Differ(a, b, 0, x, y, w, h); }

// Sound was played (or not) between two times in seconds.
inline Observation Sounds(double from, double to, bool heard) {
    return {std::string(heard ? "sound" : "silence") + " between " + std::to_string(from) + " and " + std::to_string(to) + " s",
            [=](Machine&, const Outcome& out) {
                ASSERT_GT(out.sound.rate, 0) << "no sound written";
                double level = out.sound.Level(from, to);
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
inline Observation HeardOnceFor(double from, double notBefore, double seconds) {
    return {"one stretch of " + std::to_string(seconds) + " s after " + std::to_string(from) + " s, from " +
                std::to_string(notBefore) + " s on",
            [=](Machine&, const Outcome& out) {
                ASSERT_GT(out.sound.rate, 0) << "no sound written";
                constexpr double kSlice = 0.01, kGap = 0.05;
                std::vector<std::pair<double, double>> stretches;
                for (double t = from; t + kSlice <= out.sound.Seconds(); t += kSlice) {
                    if (out.sound.Level(t, t + kSlice) < 30.0) continue;
                    if (stretches.empty() || t - stretches.back().second > kGap) stretches.push_back({t, t});
                    stretches.back().second = t + kSlice;
                }
                ASSERT_EQ(stretches.size(), 1u) << "stretches of sound after " << from << " s";
                EXPECT_GE(stretches[0].first, notBefore) << "begins too early";
                EXPECT_NEAR(stretches[0].second - stretches[0].first, seconds, 0.1) << "from " << stretches[0].first << " s";
            }};
}

// A file of the settings folder exists (or not).
inline Observation Keeps(const std::string& leaf, bool exists = true) {
    return {(exists ? "keeps " : "has no ") + leaf, [=](Machine& m, const Outcome&) {
                EXPECT_EQ(fs::exists(m.Settings(leaf)), exists) << m.Settings(leaf);
            }};
}

inline Observation KeepsSlot(int n, bool exists = true) {
    return {"slot " + std::to_string(n) + (exists ? " kept" : " absent"), [=](Machine& m, const Outcome&) {
                EXPECT_EQ(fs::exists(m.Slot(n)), exists) << m.Slot(n);
            }};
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
inline Observation BesideEarlier(bool alike, size_t start, int earlierFrame, int frame, double share, int x, int y, int w,
                                 int h) {
    return {"frame " + std::to_string(frame) + (alike ? " like" : " unlike") + " frame " + std::to_string(earlierFrame) +
                " of start " + std::to_string(start),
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
inline Observation LikeEarlier(size_t start, int earlierFrame, int frame, double share = 0.002, int x = 0, int y = 0,
                               int w = 800, int h = 600) {
    return BesideEarlier(true, start, earlierFrame, frame, share, x, y, w, h);
}
inline Observation UnlikeEarlier(size_t start, int earlierFrame, int frame, double share, int x = 0, int y = 0,
                                 int w = 800, int h = 600) {
    return BesideEarlier(false, start, earlierFrame, frame, share, x, y, w, h);
}

// This start played what an earlier one played up to a time, and something more after it:
// the difference of the two outputs is silent before and heard between from and to.
inline Observation SoundAddedToEarlier(size_t start, double sameUntil, double from, double to) {
    return {"the same sound as start " + std::to_string(start) + " until " + std::to_string(sameUntil) +
                " s, more between " + std::to_string(from) + " and " + std::to_string(to) + " s",
            [=](Machine& m, const Outcome& out) {
                const Sound& before = m.Earlier(start).sound;
                ASSERT_GT(out.sound.rate, 0) << "no sound written";
                ASSERT_EQ(out.sound.rate, before.rate);
                Sound difference = out.sound;
                for (size_t i = 0; i < difference.samples.size(); ++i) {
                    int earlier = i < before.samples.size() ? before.samples[i] : 0;
                    difference.samples[i] = static_cast<int16_t>(std::clamp(difference.samples[i] - earlier, -32768, 32767));
                }
                EXPECT_LT(difference.Level(0, sameUntil), 1.0);
                EXPECT_GT(difference.Level(from, to), 100.0);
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
