// The script compiler and the "iv.txt" reader over arbitrary bytes, then the lookups
// that walk what they built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/error.h"
#include "platform/debug.h"
#include "script/script_dump.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (platform::SetDebugCapture([](const std::u16string&) {}), true);
    (void)quiet;
    const char* text = reinterpret_cast<const char*>(data);
    {
        TextScript::ScriptStateGroup group;
        try {
            group.LoadIvTables(text, size, u"iv.txt");
        } catch (const ExceptionHandle&) {
        }
        try {
            group.CompileScript(text, size, u"fuzz.txt");
        } catch (const ExceptionHandle&) {
        }
        DumpScriptNodes(group);
        DumpIvTables(group);
        for (int key : {-1, 0, 1, 19, 20}) {
            try {
                group.JumpByJudgeTable(key);
            } catch (const TextScript::ScriptError2&) {
            }
        }
        group.PrepareRun();
        DumpVariables(LiveVariables());
    }
    LiveVariables().Clear();
    return 0;
}
