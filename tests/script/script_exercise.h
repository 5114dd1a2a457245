// Feeds one text to everything that reads outside input in the script engine: as
// "iv.txt", as a script, then the lookups over what came out and runs of it. Errors are
// expected; anything worse is what the robustness test and the fuzz target look for.
#pragma once

#include <string>

#include "lib/error.h"
#include "script/script_dump.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/variables.h"

// What reading one text gave: how many of the tables and the script were refused, and how
// many of those refusals came without a clear error (no source or no message).
struct ScriptTextOutcome {
    int refused = 0;
    int unclear = 0;
};

inline ScriptTextOutcome ExerciseScriptText(const char* text, size_t size) {
    ScriptTextOutcome outcome;
    auto refuse = [&outcome](const ExceptionHandle& e) {
        ++outcome.refused;
        if (e.Source[0] == 0 || e.Message[0] == 0) ++outcome.unclear;
    };
    {
        // Jumps may loop for ever: a run stops after a few hundred nodes, by an error
        // record, which leaves the run.
        int budget = 0;
        TraceScriptGroup group([&budget](const TextScript::ScriptStateNode&) {
            if (++budget > 500) throw ExceptionHandle();
        });
        try {
            group.LoadIvTables(text, size, u"iv.txt");
        } catch (const ExceptionHandle& e) {
            refuse(e);
        }
        try {
            group.CompileScript(text, size, u"s.txt");
        } catch (const ExceptionHandle& e) {
            refuse(e);
        }
        DumpScriptNodes(group);
        DumpIvTables(group);
        for (int key : {-1, 0, 3, 19, 20}) {
            try {
                group.JumpByJudgeTable(key);
            } catch (const TextScript::ScriptError2&) {}
        }
        group.PrepareRun();
        DumpVariables(LiveVariables());
        for (int page : {-1, 1, 2}) {
            budget = 0;
            try {
                group.Run(page);
            } catch (const ExceptionHandle&) {}
        }
    }
    LiveVariables().Clear();
    return outcome;
}
