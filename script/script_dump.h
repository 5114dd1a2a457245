// Text dumps of a compiled script, the variables and the judge tables, one line per
// record in UTF-8: what `velm-tool script` prints and what the script tests compare.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "script/script_group.h"
#include "script/variables.h"

// One line per node in list order: LINE, TYPE (its name, or its number when it has
// none), OP (the operator character or "-"), PAGE, then each argument, tab-separated.
// In arguments "\" is written "\\", LF "\n", TAB "\t" and CR "\r".
std::string DumpScriptNodes(const TextScript::ScriptStateGroup& group);
// "VAR<TAB>NAME<TAB>VALUE" per record in table order.
std::string DumpVariables(const VariableTable& table);
// "JUMP<TAB>KEY<TAB>LABEL" for the twenty fall-back entries, then per judge block
// "JUDGE<TAB>KEY<TAB>LABEL" followed by "<TAB>NAME OP VALUE" per condition (OP the
// stored operator byte, "0" for the one that never holds).
std::string DumpIvTables(const TextScript::ScriptStateGroup& group);

// "LINE<TAB>TYPE" of a node (TYPE as in DumpScriptNodes), the trace line of a run.
std::string TraceLine(const TextScript::ScriptStateNode& node);

// A group of the engine's own commands whose nodes hand themselves to a sink as they
// start to execute: the trace that `velm-tool script run` prints.
class TraceScriptGroup : public TextScript::ScriptStateGroup {
public:
    using Sink = std::function<void(const TextScript::ScriptStateNode& node)>;
    explicit TraceScriptGroup(Sink sink) : m_Sink(std::move(sink)) {}
    TextScript::ScriptStateNode* CreateNode() override;

    Sink m_Sink;
};
