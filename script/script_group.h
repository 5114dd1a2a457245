// One compiled script: the ordered list of command nodes with their pages and labels,
// the file name, the reader used while compiling, the judge tables and the task an
// application command leaves for the interpreter. The game derives from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/list.h"
#include "script/judge_table.h"
#include "script/script_node.h"
#include "script/script_reader.h"
#include "script/script_run.h"

struct ACT;

namespace TextScript {

class ScriptStateGroup : public CDoubleListGroup<ScriptStateGroup, ScriptStateNode> {
public:
    ScriptStateGroup() = default;
    // Deletes every node (through its own destructor), then the judge tables.
    ~ScriptStateGroup() override;

    // A new node, line = the reader's current line, page 0, no arguments; not yet in the
    // list (AppendNode links it). An application makes its own node class here.
    virtual ScriptStateNode* CreateNode();
    // Readies a run: the page counter to 0, the judge tables' variables created, no
    // pending task.
    virtual void PrepareRun();
    // Called once when a run ends; nothing in the engine.
    virtual void OnRunEnd();
    // Runs the script from the first node (page -1) or after the PAGE node numbered page
    // (CurrentPage becomes page), executing node after node and driving the pending task
    // to its end after each. Returns RUN_ENDED (the end node, the quit request, SX_ABORT),
    // RUN_TITLE or RUN_LOAD (SX_TITLE, SX_LOAD; variables snapshotted) or RUN_GOBACK
    // (SX_GOBACK), after OnRunEnd. A ScriptError2 (a missing resume page, m_nNodeLimit
    // nodes without a frame among them) is written to the debug output and leaves as an
    // ExceptionHandleT (Source = the file name, Line = the record's) without OnRunEnd; an
    // error record of a command (type 0) leaves as it is, also without OnRunEnd. The frame
    // hook's quit check runs before every node.
    virtual int Run(int page);
    // An application's hook; 0 in the engine. The result is pointer-sized, so an event
    // may hand back a pointer whole.
    virtual intptr_t OnEvent(int event, const char16_t* text, int value);

    // Compiles a Shift-JIS script of size bytes and appends its nodes and an end node.
    // Returns 0; a compile error is written to the debug output and thrown as an
    // ExceptionHandleT (Source = fileName, Line = the script line); the nodes made so far
    // stay in the group.
    int CompileScript(const char* text, size_t size, const char16_t* fileName);
    // Reads "iv.txt" (size bytes) into the jump and judge lists. Returns 0; a format
    // error is reported and thrown as for CompileScript.
    int LoadIvTables(const char* text, size_t size, const char16_t* fileName);

    // The PAGE node numbered page when a node follows it, so that a run can start after
    // it; null otherwise.
    ScriptStateNode* FindResumePage(int page) const;
    // The PAGE node before the first LAB node named name (ignoring case), or null when
    // there is none. A LAB without a PAGE node directly before it throws ScriptError2
    // ("ラベルの直前にページ区切りがありません") with the LAB's line.
    ScriptStateNode* FindLabel(const char16_t* name);
    // The page node for judge key: the label of the first block with that key whose
    // conditions all hold, else the key's fall-back label. A missing label or a key
    // without a fall-back entry throws ScriptError2 with line 0.
    ScriptStateNode* JumpByJudgeTable(int key);

    // Links a node made by CreateNode at the end of the list; the group owns it.
    void AppendNode(ScriptStateNode* node);

    // Drives the pending task frame by frame until it finishes (asking it to finish at
    // once while Shift or Ctrl is held), then frees it. Exceptions of a frame pass.
    void RunPendingTask();
    // Frees the pending task, if any, and clears it.
    void FreePendingTask();

    std::u16string m_strFileName;
    ScriptReader m_Reader;
    IVJUMPTABLEGROUP m_JumpList;
    IVJUDGETABLEGROUP m_JudgeList;
    ACT* m_pPendingTask = nullptr;
    ScriptStateNode* m_pCurrentNode = nullptr;
    // Nodes a run may execute in a row while the frame hook's count stands still; 0 for
    // no limit.
    int32_t m_nNodeLimit = kRunNodeLimit;

private:
    // The first node of a run from page; a missing page throws ScriptError2 (line = page).
    ScriptStateNode* FindStartNode(int page);
};

}  // namespace TextScript

// The parser over ReadScriptToken: appends one node per line or run of page-break
// lines to group; throws on the first token that does not fit.
void ParseScript(TextScript::ScriptStateGroup* group);
// Reports a parse error of the group being compiled and throws its ExceptionHandleT.
[[noreturn]] void ThrowParseError(const char16_t* message);
