// Playing the velm program as a player does, from outside: the program linked into an
// installation folder of its own with a copy of its data in "../data/", a home of its own
// (settings folder, "velm.ini", "save00.dat", the slots), run headless as a child process
// driven only by its input script, dialog script and answers. What a player sees and keeps
// is read back: the captured frames, the box log, the sound it played, its files.
#pragma once

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/types.h"
#include "tests/game/child_run.h"
#include "tests/test_files.h"

namespace play {

namespace fs = std::filesystem;

// Writes the file, making its folder first.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    WriteText(path, bytes);
}

// The text in Shift-JIS (code page 932), as scripts, "config.xml" and save comments are kept.
inline std::string ToSjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* at = out.data();
    size_t done = iconv(cd, &in, &inLeft, &at, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) return "";
    out.resize(out.size() - outLeft);
    return out;
}

inline uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size && at + i < bytes.size(); ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

// A captured frame: a 32-bit BMP, bottom-up or top-down.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first

    bool Load(const std::string& path) {
        std::string b = ReadText(path);
        if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
        uint32_t offset = Le(b, 10, 4);
        width = static_cast<int32_t>(Le(b, 18, 4));
        int32_t h = static_cast<int32_t>(Le(b, 22, 4));
        int bits = static_cast<int>(Le(b, 28, 2));
        height = h < 0 ? -h : h;
        if (width <= 0 || height <= 0 || (bits != 32 && bits != 24)) return false;
        size_t stride = (static_cast<size_t>(width) * (bits / 8) + 3) & ~size_t(3);
        if (offset + stride * height > b.size()) return false;
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            size_t row = offset + stride * static_cast<size_t>(h < 0 ? y : height - 1 - y);
            for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = Le(b, row + x * (bits / 8), 3);
        }
        return true;
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // The mean brightness (0..255) of a rectangle.
    double Brightness(int x0, int y0, int w, int h) const {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint32_t p = At(x, y);
                sum += ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3.0;
            }
        return sum / (static_cast<double>(w) * h);
    }
    double Brightness() const { return Brightness(0, 0, width, height); }

    // The share (0..1) of pixels of a rectangle that differ from other's.
    double Difference(const Frame& other, int x0 = 0, int y0 = 0, int w = -1, int h = -1) const {
        if (w < 0) w = width;
        if (h < 0) h = height;
        if (other.width != width || other.height != height) return 1;
        int differ = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) differ += At(x, y) != other.At(x, y);
        return static_cast<double>(differ) / (static_cast<double>(w) * h);
    }
};

// What the mixer played: a 16-bit WAV.
struct Sound {
    int rate = 0, channels = 0;
    std::vector<int16_t> samples;

    bool Load(const std::string& path) {
        std::string b = ReadText(path);
        if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
        for (size_t at = 12; at + 8 <= b.size();) {
            std::string id = b.substr(at, 4);
            uint32_t size = Le(b, at + 4, 4);
            if (id == "fmt ") {
                channels = static_cast<int>(Le(b, at + 10, 2));
                rate = static_cast<int>(Le(b, at + 12, 4));
            } else if (id == "data") {
                size_t end = std::min(b.size(), at + 8 + static_cast<size_t>(size));
                for (size_t i = at + 8; i + 1 < end; i += 2) samples.push_back(static_cast<int16_t>(Le(b, i, 2)));
            }
            at += 8 + static_cast<size_t>(size) + (size & 1);
        }
        return rate > 0 && channels > 0;
    }
    double Seconds() const { return channels && rate ? samples.size() / double(channels) / rate : 0; }

    // The root-mean-square level (0..32768) between two times in seconds.
    double Level(double from, double to) const {
        if (!rate || !channels) return 0;
        size_t a = static_cast<size_t>(std::max(0.0, from) * rate) * channels;
        size_t b = std::min(samples.size(), static_cast<size_t>(std::max(0.0, to) * rate) * channels);
        if (b <= a) return 0;
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(b - a));
    }
};

// One line of the box log: a message box, a dialog, the game's own yes/no box.
struct Box {
    int frame = 0;
    std::vector<std::string> fields;  // after the frame: caption, text, answer (or dialog, caption, result)
    std::string Line() const {
        std::string all;
        for (const std::string& f : fields) all += f + "\t";
        return all;
    }
};

inline std::vector<Box> ReadBoxes(const std::string& path) {
    std::vector<Box> boxes;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        Box box;
        std::istringstream fields(line);
        std::string field;
        bool first = true;
        while (std::getline(fields, field, '\t')) {
            if (first) box.frame = std::atoi(field.c_str());
            else box.fields.push_back(field);
            first = false;
        }
        boxes.push_back(box);
    }
    return boxes;
}

// A value of the ini file (key in section), or "\x01" when it is absent.
inline std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        size_t eq = line.find('=');
        if (current == section && eq != std::string::npos && line.substr(0, eq) == key) return line.substr(eq + 1);
    }
    return "\x01";
}

// The forms of the demo's data that a run can be given.
enum class DataForm { Archives, Loose, None };

// An input script written as a player acts, line by line in the order they take effect.
// A line starts where the head set before it says (At a frame, After frames counted from
// the line before, When the game publishes a state), else one frame after the line
// before: Input().When("title").Click(644, 360).When("page 3", 10).Key("Return").
// A click or key press lasts two frames.
class Input {
public:
    // Where the next line starts.
    Input& At(int frame) { return Head(std::to_string(frame)); }
    Input& After(int frames) { return Head("+" + std::to_string(frames)); }
    // frames after the frame that follows the one the game published state in (the state
    // as the state log writes it, without rectangles: "title", "page 7", "choice 3"). By
    // default 2: a press there, after a press that opened the state at once, comes after
    // that press was let go (a press lasts two frames), and so is a press of its own.
    Input& When(const std::string& state, int frames = 2) {
        return Head("when " + state + (frames ? " +" + std::to_string(frames) : ""));
    }

    Input& Click(int x, int y, const char* button = "L") {
        return Line(Mouse(x, y) + " buttons=" + button).After(2).Line("buttons=");
    }
    Input& Click(POINT p, const char* button = "L") { return Click(p.x, p.y, button); }
    Input& Move(POINT p) { return Line(Mouse(p.x, p.y)); }
    Input& Move(int x, int y) { return Line(Mouse(x, y)); }
    Input& Key(const std::string& names) { return Line("key=" + names).After(2).Line("key="); }
    Input& Hold(const std::string& names) { return Line("key=" + names); }
    Input& Release() { return Line("key="); }
    Input& Menu(int id) { return Line("menu=" + std::to_string(id)); }
    Input& Wheel(int n) { return Line("wheel=" + std::to_string(n)); }
    Input& Type(const std::string& text) { return Line("char=" + text); }
    // The picture of the frame the line takes effect in, known by the name in observations.
    Input& Capture(const std::string& name) {
        m_shots.push_back(name);
        return Line("capture");
    }
    // F12: the game ends at once, as when the frame limit is reached.
    Input& Quit() { return Line("key=F12"); }
    Input& Line(const std::string& items) {
        m_text += (m_head.empty() ? "+1" : m_head) + ": " + items + "\n";
        m_head.clear();
        return *this;
    }

    // The forms that name the frame of each action.
    Input& Click(int frame, int x, int y, const char* button = "L") { return At(frame).Click(x, y, button); }
    Input& Move(int frame, int x, int y) { return At(frame).Move(x, y); }
    Input& Key(int frame, const std::string& names) { return At(frame).Key(names); }
    Input& Hold(int frame, const std::string& names) { return At(frame).Hold(names); }
    Input& Release(int frame) { return At(frame).Release(); }
    Input& Menu(int frame, int id) { return At(frame).Menu(id); }
    // A click at the same place every `every` frames from `from` up to `to`.
    Input& Clicks(int from, int to, int every, int x, int y) {
        for (int f = from; f < to; f += every) Click(f, x, y);
        return *this;
    }
    Input& Keys(int from, int to, int every, const std::string& names) {
        for (int f = from; f < to; f += every) Key(f, names);
        return *this;
    }
    Input& Line(int frame, const std::string& items) { return At(frame).Line(items); }

    const std::string& Text() const { return m_text; }
    // The names of the captures, in the order their lines take effect.
    const std::vector<std::string>& Shots() const { return m_shots; }

private:
    static std::string Mouse(int x, int y) { return "mouse=" + std::to_string(x) + "," + std::to_string(y); }
    // Two heads in a row: the first is a line of its own with no items (wait for one state,
    // then for the next).
    Input& Head(std::string head) {
        if (!m_head.empty()) Line("");
        m_head = std::move(head);
        return *this;
    }

    std::string m_text;
    std::string m_head;
    std::vector<std::string> m_shots;
};

// One start of the program: its scripts and what it captures, set as a chain:
// Session(Input().When("title").Capture("title")).Frames(600). The frame limit ends a run
// whose script waits for a state that never comes.
struct Session {
    std::string input;               // the input script (VELM_INPUT)
    std::vector<std::string> shots;  // the names of its captures, in order
    std::string dialogs;             // the dialog script (VELM_DIALOGS)
    std::string answers;             // VELM_ANSWERS
    std::vector<int> captures;
    int maxFrames = 6000;
    int frameMs = 16;
    std::vector<std::string> args;
    bool sound = false;  // write VELM_SOUND_OUT

    explicit Session(std::string inputScript = "") : input(std::move(inputScript)) {}
    explicit Session(const Input& in) : input(in.Text()), shots(in.Shots()) {}
    Session& Dialogs(std::string script) {
        dialogs = std::move(script);
        return *this;
    }
    Session& Answers(std::string list) {
        answers = std::move(list);
        return *this;
    }
    Session& Capture(std::vector<int> frames) {
        captures = std::move(frames);
        return *this;
    }
    Session& Frames(int limit) {
        maxFrames = limit;
        return *this;
    }
    Session& FrameMs(int ms) {
        frameMs = ms;
        return *this;
    }
    Session& Args(std::vector<std::string> words) {
        args = std::move(words);
        return *this;
    }
    Session& WithSound() {
        sound = true;
        return *this;
    }
};

// A captured frame: by its number (Session::Capture) or by the name of the input line that
// took it (Input::Capture).
struct Shot {
    int frame = -1;
    std::string name;

    Shot(int number) : frame(number) {}
    Shot(const char* shotName) : name(shotName) {}
    Shot(std::string shotName) : name(std::move(shotName)) {}
    std::string Text() const { return name.empty() ? "frame " + std::to_string(frame) : "shot " + name; }
};

// A line of the state log: the frame the game published the state in, and the state.
struct StateLine {
    int frame = 0;
    std::string state;  // as the log writes it, with the rectangles
};

inline std::vector<StateLine> ReadStates(const std::string& path) {
    std::vector<StateLine> states;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        states.push_back({std::atoi(line.substr(0, tab).c_str()), line.substr(tab + 1)});
    }
    return states;
}

// The state with its words from the first: "title" matches "title 520,292,768,332 ...",
// "page 7" matches "page 7" and not "page 70".
inline bool StateIs(const std::string& logged, const std::string& state) {
    return logged.compare(0, state.size(), state) == 0 &&
           (logged.size() == state.size() || logged[state.size()] == ' ');
}

// A rectangle of the state log, LEFT,TOP,RIGHT,BOTTOM.
inline RECT ParseRect(const std::string& text) {
    RECT r{0, 0, 0, 0};
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

// What the run left behind.
struct Outcome {
    int exitCode = -1;
    bool signalled = false;
    long peakKb = 0;    // the most memory the program held at once
    std::string debug;  // stderr
    std::vector<Box> boxes;
    std::vector<StateLine> states;
    std::map<int, Frame> frames;
    std::map<std::string, int> shots;  // the frame each named capture was taken in
    Sound sound;
    int frameMs = 16;

    // The captured frame; one of width 0 when it was not taken.
    const Frame& At(const Shot& shot) const {
        static const Frame none;
        int frame = shot.frame;
        if (!shot.name.empty()) {
            auto named = shots.find(shot.name);
            if (named == shots.end()) return none;
            frame = named->second;
        }
        auto it = frames.find(frame);
        return it == frames.end() ? none : it->second;
    }
    // The nth time (from 1) the game published state, from the state log; null when it did not.
    const StateLine* Published(const std::string& state, int nth = 1) const {
        for (const StateLine& line : states)
            if (StateIs(line.state, state) && --nth == 0) return &line;
        return nullptr;
    }
    // The rectangles of a published state, in the order the log gives them.
    std::vector<RECT> RectsOf(const std::string& state, int nth = 1) const {
        std::vector<RECT> rects;
        const StateLine* line = Published(state, nth);
        if (!line) return rects;
        std::istringstream words(line->state.substr(state.size()));
        for (std::string word; words >> word;) rects.push_back(ParseRect(word));
        return rects;
    }
    // The time of a frame in seconds of the virtual clock (and of the sound written).
    double Seconds(int frame) const { return frame * frameMs / 1000.0; }
    std::string StateText() const {
        std::string all;
        for (const StateLine& line : states) all += std::to_string(line.frame) + "\t" + line.state + "\n";
        return all;
    }
    // The first box whose line holds every piece, or null.
    const Box* FindBox(const std::vector<std::string>& pieces) const {
        for (const Box& box : boxes) {
            std::string line = box.Line();
            bool all = true;
            for (const std::string& p : pieces) all = all && line.find(p) != std::string::npos;
            if (all) return &box;
        }
        return nullptr;
    }
    std::string BoxText() const {
        std::string all;
        for (const Box& box : boxes) all += std::to_string(box.frame) + "\t" + box.Line() + "\n";
        return all;
    }
};

// A player's machine: an installation folder with the program, its data beside it in
// "../data/", and a home whose Documents folder holds the settings folder.
class Machine {
public:
    explicit Machine(const std::string& name)
        : m_root(::testing::TempDir() + "velm_play_" + name + "_" + std::to_string(getpid())) {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
        for (const char* sub : {"home/Documents", "run", "game", "data", "out"})
            fs::create_directories(m_root + "/" + sub);
        std::error_code error;
        fs::create_hard_link(VELM_PROGRAM_PATH, Program(), error);
        if (error) fs::copy_file(VELM_PROGRAM_PATH, Program(), error);
        EXPECT_FALSE(error) << "installing the program: " << error.message();
    }
    ~Machine() {
        std::error_code ignored;
        if (!std::getenv("VELM_PLAY_KEEP")) fs::remove_all(m_root, ignored);  // kept to look at a run
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    std::string Program() const { return m_root + "/game/velm"; }
    std::string Data(const std::string& leaf = "") const { return m_root + "/data/" + leaf; }
    std::string Settings(const std::string& leaf = "") const {
        return m_root + "/home/Documents/quorrin/velm_trial/" + leaf;
    }
    std::string Slot(int n) const {
        char name[32];
        std::snprintf(name, sizeof(name), "save/save%02d.dat", n);
        return Settings(name);
    }
    std::string Out(const std::string& leaf) const { return m_root + "/out/" + leaf; }

    // Remembers a file of the settings folder as it is now, for Unchanged.
    void Remember(const std::string& leaf) { m_remembered[leaf] = ReadText(Settings(leaf)); }
    bool Unchanged(const std::string& leaf) const {
        auto it = m_remembered.find(leaf);
        return it != m_remembered.end() && fs::exists(Settings(leaf)) && ReadText(Settings(leaf)) == it->second;
    }

    // The machine's own environment for the runs that follow, over what a run sets: a
    // value, or nullopt to leave the variable unset.
    void SetEnvironment(const std::string& name, std::optional<std::string> value) {
        m_environment[name] = std::move(value);
    }
    std::string Root() const { return m_root; }
    // The folder the program is installed in.
    std::string ProgramFolder(const std::string& leaf = "") const { return m_root + "/game/" + leaf; }

    // The outcomes of the starts so far, first start 1.
    std::vector<Outcome>& History() { return m_history; }
    const Outcome& Earlier(size_t start) const {
        static const Outcome none;
        return start >= 1 && start <= m_history.size() ? m_history[start - 1] : none;
    }

    // Copies the demo's data in the given form into the data folder.
    void InstallDemo(DataForm form) {
        if (form == DataForm::None) return;
        const std::string from = form == DataForm::Archives ? VELM_DEMO_DATA : VELM_DEMO_LOOSE;
        std::error_code error;
        fs::copy(from, Data(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << "copying the demo data from " << from << ": " << error.message();
        ASSERT_TRUE(fs::exists(Data("system.dpk"))) << "no demo data in " << from;
    }

    // Runs the program once.
    Outcome Run(const Session& s) {
        ++m_runs;
        std::string tag = std::to_string(m_runs);
        std::map<std::string, std::string> env = game_test::InheritedEnvironment({"VELM_", "XDG_"});
        std::string capture = Out("frames" + tag);
        fs::create_directories(capture);
        env["VELM_HEADLESS"] = "1";
        env["SDL_VIDEODRIVER"] = env["SDL_AUDIODRIVER"] = "dummy";
        env["VELM_BOX_LOG"] = Out("boxes" + tag + ".log");
        env["VELM_STATE_LOG"] = Out("states" + tag + ".log");
        env["VELM_MAX_FRAMES"] = std::to_string(s.maxFrames);
        env["VELM_FRAME_MS"] = std::to_string(s.frameMs);
        env["HOME"] = m_root + "/home";
        env["XDG_CONFIG_HOME"] = m_root + "/home/.config";
        env["XDG_DOCUMENTS_DIR"] = m_root + "/home/Documents";
        env["XDG_RUNTIME_DIR"] = m_root + "/run";
        if (!s.input.empty()) {
            WriteFile(Out("input" + tag + ".txt"), s.input);
            env["VELM_INPUT"] = Out("input" + tag + ".txt");
        }
        if (!s.dialogs.empty()) {
            WriteFile(Out("dialogs" + tag + ".txt"), s.dialogs);
            env["VELM_DIALOGS"] = Out("dialogs" + tag + ".txt");
        }
        if (!s.answers.empty()) env["VELM_ANSWERS"] = s.answers;
        if (!s.captures.empty() || !s.shots.empty()) {
            std::string frames;
            for (int f : s.captures) frames += (frames.empty() ? "" : ",") + std::to_string(f);
            env["VELM_CAPTURE"] = capture;
            env["VELM_CAPTURE_FRAMES"] = frames;
        }
        if (s.sound) env["VELM_SOUND_OUT"] = Out("sound" + tag + ".wav");
        for (const auto& [name, value] : m_environment) {
            if (value) env[name] = *value;
            else env.erase(name);
        }

        std::vector<std::string> args = {Program()};
        args.insert(args.end(), s.args.begin(), s.args.end());
        std::string errPath = Out("stderr" + tag + ".txt");
        const game_test::ChildExit exit = game_test::RunChild(args, env, errPath);
        Outcome out;
        out.exitCode = exit.exitCode;
        out.signalled = exit.signalled;
        out.peakKb = exit.peakKb;
        out.debug = ReadText(errPath);
        out.boxes = ReadBoxes(env["VELM_BOX_LOG"]);
        out.states = ReadStates(env["VELM_STATE_LOG"]);
        out.frameMs = s.frameMs;
        LoadCaptures(capture, s, &out);
        if (s.sound) out.sound.Load(Out("sound" + tag + ".wav"));
        return out;
    }

private:
    // Every picture the run saved. The named captures are the pictures the frame list did
    // not ask for, in the order of their frames, which is the order of their lines.
    static void LoadCaptures(const std::string& folder, const Session& s, Outcome* out) {
        std::vector<int> taken;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) {
            const std::string leaf = entry.path().filename().string();
            int frame = 0;
            if (std::sscanf(leaf.c_str(), "frame_%d.bmp", &frame) != 1) continue;
            Frame picture;
            if (!picture.Load(entry.path().string())) continue;
            out->frames[frame] = std::move(picture);
            if (std::find(s.captures.begin(), s.captures.end(), frame) == s.captures.end()) taken.push_back(frame);
        }
        std::sort(taken.begin(), taken.end());
        for (size_t i = 0; i < taken.size() && i < s.shots.size(); ++i) out->shots[s.shots[i]] = taken[i];
    }

    std::string m_root;
    int m_runs = 0;
    std::map<std::string, std::string> m_remembered;
    std::map<std::string, std::optional<std::string>> m_environment;
    std::vector<Outcome> m_history;
};

}  // namespace play
