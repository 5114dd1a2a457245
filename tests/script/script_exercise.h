// Feeds one text to everything that reads outside input in the script engine: as
// "iv.txt", as a script, then the lookups over what came out. Errors are expected;
// anything worse is what the robustness test and the fuzz target look for.
#pragma once

#include <string>

#include "lib/error.h"
#include "script/script_dump.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/variables.h"

inline void ExerciseScriptText(const char* text, size_t size) {
    {
        TextScript::ScriptStateGroup group;
        try {
            group.LoadIvTables(text, size, u"iv.txt");
        } catch (const ExceptionHandle&) {
        }
        try {
            group.CompileScript(text, size, u"s.txt");
        } catch (const ExceptionHandle&) {
        }
        DumpScriptNodes(group);
        DumpIvTables(group);
        for (int key : {-1, 0, 3, 19, 20}) {
            try {
                group.JumpByJudgeTable(key);
            } catch (const TextScript::ScriptError2&) {
            }
        }
        group.PrepareRun();
        DumpVariables(LiveVariables());
    }
    LiveVariables().Clear();
}
