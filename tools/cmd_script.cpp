// velm-tool script: compiles scripts and judge tables and prints what the engine made
// of them (the formats of script/script_dump.h), or runs a script with the engine's own
// commands. One function per verb in kVerbs.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/script_frame.h"
#include "lib/act.h"
#include "lib/error.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/text.h"
#include "script/frame_hook.h"
#include "script/script_dump.h"
#include "script/script_group.h"
#include "script/script_run.h"
#include "script/variables.h"
#include "tools/tool.h"

namespace {

using Args = std::vector<std::string>;

bool ReadInput(const std::string& path, std::vector<uint8_t>* bytes) {
    return tool::ReadInput(path, tool::kMaxTextFileBytes, bytes);
}

// A run starts at most this many nodes unless --max-nodes says otherwise: far more than a
// whole scenario runs, and a script that loops for ever still ends in seconds.
constexpr long kDefaultMaxNodes = 5000000;

// Thrown from the trace when a run reaches its node limit; no engine code catches it.
struct NodeLimitReached {};

// The last line of a failed run, after what the engine wrote to the debug output.
int ReportError(const ExceptionHandle& e) {
    std::fprintf(stderr, "error: %s:%d: %s\n", platform::Utf16ToUtf8(e.Source, platform::U16Length(e.Source)).c_str(),
                 e.Line, platform::Utf16ToUtf8(e.Message, platform::U16Length(e.Message)).c_str());
    return 1;
}

// Output goes to stdout only once the whole run has succeeded.
int Print(const std::string& out) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int Compile(const Args& args) {
    std::string path;
    bool vars = false;
    for (const std::string& a : args) {
        if (a == "--vars") vars = true;
        else if (path.empty()) path = a;
        else return tool::Fail("script compile: unexpected argument '" + a + "'");
    }
    if (path.empty()) return tool::Fail("usage: velm-tool script compile FILE [--vars]");
    std::vector<uint8_t> bytes;
    if (!ReadInput(path, &bytes)) return 1;
    try {
        TextScript::ScriptStateGroup group;
        group.CompileScript(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                            platform::Utf8ToUtf16(path).c_str());
        std::string out = DumpScriptNodes(group);
        if (vars) out += DumpVariables(LiveVariables());
        return Print(out);
    } catch (const ExceptionHandle& e) {
        return ReportError(e);
    }
}

int Iv(const Args& args) {
    if (args.size() != 1) return tool::Fail("usage: velm-tool script iv FILE");
    std::vector<uint8_t> bytes;
    if (!ReadInput(args[0], &bytes)) return 1;
    try {
        TextScript::ScriptStateGroup group;
        group.LoadIvTables(reinterpret_cast<const char*>(bytes.data()), bytes.size(), u"iv.txt");
        return Print(DumpIvTables(group));
    } catch (const ExceptionHandle& e) {
        return ReportError(e);
    }
}

// A decimal int, all of text; false otherwise.
bool ParseInt(const std::string& text, int* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

// The game's frame step without a window, screen or input source: each frame runs the
// task levels, and VELM_MAX_FRAMES still ends the run as the quit key would.
class HeadlessFrameStep {
public:
    HeadlessFrameStep() {
        platform::UseVirtualClock(true);
        InitACT();
        ResetFrameCount();
        m_pPrevious = SetScriptFrameHook(&m_Hook);
    }
    ~HeadlessFrameStep() {
        SetScriptFrameHook(m_pPrevious);
        ReleaseAllACT();
        platform::UseVirtualClock(false);
    }

private:
    AppScriptFrameHook m_Hook;
    IScriptFrameHook* m_pPrevious = nullptr;
};

struct RunOptions {
    std::string path;
    std::string ivPath;
    int page = -1;
    long maxNodes = kDefaultMaxNodes;
    bool replay = false;
    std::vector<std::pair<std::u16string, int>> sets;
};

const char kRunUsage[] =
    "usage: velm-tool script run FILE [--iv IVFILE] [--page N] [--replay] [--set NAME=VALUE]... [--max-nodes N]";

// Reads the options of "script run"; the complaint about a bad one, or empty.
std::string ParseRunOptions(const Args& args, RunOptions* options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--replay") {
            options->replay = true;
        } else if (a == "--iv" && hasValue) {
            options->ivPath = args[++i];
        } else if (a == "--page" && hasValue) {
            if (!ParseInt(args[++i], &options->page)) return "script run: bad page '" + args[i] + "'";
        } else if (a == "--max-nodes" && hasValue) {
            int n = 0;
            if (!ParseInt(args[++i], &n) || n < 1)
                return "script run: --max-nodes takes a number above 0, not '" + args[i] + "'";
            options->maxNodes = n;
        } else if (a == "--set" && hasValue) {
            const std::string& set = args[++i];
            size_t eq = set.find('=');
            int value = 0;
            if (eq == 0 || eq == std::string::npos || !ParseInt(set.substr(eq + 1), &value))
                return "script run: bad variable '" + set + "', expected NAME=VALUE";
            options->sets.emplace_back(platform::Utf8ToUtf16(set.substr(0, eq)), value);
        } else if (a.compare(0, 2, "--") != 0 && options->path.empty()) {
            options->path = a;
        } else {
            return "script run: unexpected argument '" + a + "'\n" + kRunUsage;
        }
    }
    return options->path.empty() ? kRunUsage : "";
}

// Trace lines go out as each node starts, so that a failed run keeps what it printed.
void PrintTrace(const TextScript::ScriptStateNode& node) {
    std::string line = TraceLine(node);
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// The trace, ending the run when it starts more nodes than allowed.
TraceScriptGroup::Sink LimitedTrace(long maxNodes) {
    return [maxNodes, started = 0L](const TextScript::ScriptStateNode& node) mutable {
        if (++started > maxNodes) throw NodeLimitReached();
        PrintTrace(node);
    };
}

int RunScript(const Args& args) {
    RunOptions options;
    std::string complaint = ParseRunOptions(args, &options);
    if (!complaint.empty()) return tool::Fail(complaint);
    std::vector<uint8_t> script, iv;
    if (!ReadInput(options.path, &script)) return 1;
    if (!options.ivPath.empty() && !ReadInput(options.ivPath, &iv)) return 1;
    HeadlessFrameStep frameStep;
    SceneReplayActive = options.replay ? 1 : 0;
    try {
        TraceScriptGroup group(LimitedTrace(options.maxNodes));
        group.m_nNodeLimit = 0;  // the trace counts every node against --max-nodes itself
        group.m_strFileName = platform::Utf8ToUtf16(options.path);
        if (!options.ivPath.empty()) group.LoadIvTables(reinterpret_cast<const char*>(iv.data()), iv.size(), u"iv.txt");
        group.CompileScript(reinterpret_cast<const char*>(script.data()), script.size(), group.m_strFileName.c_str());
        for (const auto& set : options.sets) LiveVariables().Set(set.first.c_str(), set.second);
        int result = group.Run(options.page);
        std::string out = "RESULT\t" + std::to_string(result) + "\nPAGE\t" + std::to_string(CurrentPage) + '\n';
        out += DumpVariables(LiveVariables());
        return Print(out);
    } catch (const ExceptionHandle& e) {
        std::fflush(stdout);
        return ReportError(e);
    } catch (const NodeLimitReached&) {
        std::fflush(stdout);
        return tool::Fail("script run: stopped after " + std::to_string(options.maxNodes) +
                          " nodes (a loop that never ends?); --max-nodes N allows more");
    }
}

struct Verb {
    const char* name;
    int (*run)(const Args& args);
};

const Verb kVerbs[] = {
    {"compile", Compile},
    {"iv", Iv},
    {"run", RunScript},
};

const char kUsage[] =
    "velm-tool script compile FILE [--vars]   the nodes of a Shift-JIS script (and its variables)\n"
    "velm-tool script iv FILE                 the judge tables of FILE read as \"iv.txt\"\n"
    "velm-tool script run FILE [--iv IVFILE] [--page N] [--replay] [--set NAME=VALUE]... [--max-nodes N]\n"
    "                                         runs FILE headless: each node as it starts, then\n"
    "                                         the result, the page and the variables; a run\n"
    "                                         stops after N nodes (default 5000000)\n";

int ScriptMain(const Args& args) {
    if (args.empty()) return tool::Fail(std::string("script: missing verb\n") + kUsage);
    for (const Verb& v : kVerbs)
        if (args[0] == v.name) return v.run(Args(args.begin() + 1, args.end()));
    return tool::Fail("script: unknown verb '" + args[0] + "'");
}

}  // namespace

VELM_TOOL_GROUP(script, "script", "compile and run scripts and judge tables and show the result", kUsage, ScriptMain);
