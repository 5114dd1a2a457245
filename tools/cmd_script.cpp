// velm-tool script: compiles scripts and judge tables and prints what the engine made
// of them (the formats of script/script_dump.h). One function per verb in kVerbs.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/file.h"
#include "platform/text.h"
#include "script/script_dump.h"
#include "script/script_group.h"
#include "script/variables.h"
#include "tools/tool.h"

namespace {

using Args = std::vector<std::string>;

bool ReadInput(const std::string& path, std::vector<uint8_t>* bytes) {
    if (platform::ReadFileBytes(path, bytes)) return true;
    tool::Fail("cannot read '" + path + "'");
    return false;
}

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

struct Verb {
    const char* name;
    int (*run)(const Args& args);
};

const Verb kVerbs[] = {
    {"compile", Compile},
    {"iv", Iv},
};

const char kUsage[] =
    "velm-tool script compile FILE [--vars]   the nodes of a Shift-JIS script (and its variables)\n"
    "velm-tool script iv FILE                 the judge tables of FILE read as \"iv.txt\"\n";

int ScriptMain(const Args& args) {
    if (args.empty()) return tool::Fail(std::string("script: missing verb\n") + kUsage);
    for (const Verb& v : kVerbs)
        if (args[0] == v.name) return v.run(Args(args.begin() + 1, args.end()));
    return tool::Fail("script: unknown verb '" + args[0] + "'");
}

}  // namespace

VELM_TOOL_GROUP(script, "script", "compile scripts and judge tables and show the result", kUsage, ScriptMain);
