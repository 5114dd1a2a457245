// The game's side of a script run: ScriptStateGroup_App makes the game's command nodes
// and runs a compiled script inside the scene (24 layer groups, the background sprite with
// its staging picture, the message window), restored from the five scene blocks and torn
// down again on every way out; ScriptStateNode_App hands each presentation command to the
// game and the logic commands to the engine. RunScript makes the group on its stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/script_group.h"
#include "script/script_node.h"

// A command node of the game: no data of its own, kept in the node pool.
class ScriptStateNode_App : public TextScript::ScriptStateNode {
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // The game's command for the node's type, or the engine's; a ScriptError2 leaving
    // either carries this node's line.
    TextScript::ScriptStateNode* Execute() override;
};

// Events of OnEvent.
enum : int {
    kEventStopEverything = 0x5000,  // close the message window at once, stop all sound
    kEventLoadScriptFile = 0x5001,  // the text names a script member: its bytes are returned
};

class ScriptStateGroup_App : public TextScript::ScriptStateGroup {
public:
    static constexpr int kDebugLabelUnits = 32;

    ScriptStateGroup_App() = default;

    // A node of the game from the node pool, line = the reader's line, page 0.
    TextScript::ScriptStateNode* CreateNode() override;
    // Builds the scene, restores sound and picture from the scene blocks, runs the script
    // from page (-1: the first node) and tears the scene down, whatever way the run ends
    // (an error record leaving the run is thrown on after the tear-down). Returns RS_QUIT
    // (0), RS_TITLE (1), or LoadSlotCode(PendingLoadSlot) (PendingLoadSlot + 2) to load that
    // slot.
    int Run(int page) override;
    // kEventStopEverything: 1. kEventLoadScriptFile: the LoadScriptFile buffer of text as
    // a pointer-sized integer (the caller frees it with std::free). Others: 0.
    intptr_t OnEvent(int event, const char16_t* text, int value) override;

    // A label typed in the debug window, and 1 while a jump to it is asked for; the page
    // end and the choices carry the jump out and clear it.
    char16_t DebugJumpLabel[kDebugLabelUnits] = {};
    int DebugJumpPending = 0;
};

// The whole member of the script archive as a NUL-terminated block from std::malloc that
// the caller frees; length (when given) gets its bytes. A missing or unreadable member
// throws "Script: file not found '%s'" (source "script/scr_gui", line 3032); one larger
// than kMaxTextFileBytes throws "Script: file too large '%s' (...)" before it is read.
char* LoadScriptFile(const char16_t* name, uint64_t* length = nullptr);

// The live variables emptied; the snapshot emptied.
void ClearVariables();
void ClearVariableSnapshotApp();
// Gives a node block back to the node pool.
void FreeScriptNode(void* block);
