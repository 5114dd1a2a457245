// The table of the game's commands by node type.
#include "game/story/commands_story.h"

#include <iterator>

#include "script/script_node.h"

using TextScript::ScriptStateNode;

namespace {

// Maps a script node's type to the function that runs it, for the dispatcher to look up. The list
// of pairs is spread once into an array indexed by type, and lookups and replacements then share
// that one array.
struct CommandEntry {
    int type;
    StoryCommand command;
};

constexpr CommandEntry kStoryCommands[] = {
    {SN_MESSAGE, ExecuteMessage}, {SN_GRP, ExecuteGrp}, {SN_CHR, ExecuteChr},   {SN_CHL, ExecuteChl},
    {SN_WAV, ExecuteWav},         {SN_SEL, ExecuteSel}, {SN_VOI, ExecuteVoi},   {SN_SFS, ExecuteSfs},
    {SN_TOF, ExecuteTof},         {SN_SSL, ExecuteSsl}, {SN_END, ExecuteEnd},   {SN_END1, ExecuteEnd1},
    {SN_END2, ExecuteEnd2},       {SN_SED, ExecuteSed}, {SN_PAGE, ExecutePage}, {SN_FLS, ExecuteFls},
    {SN_S1A, ExecuteS1a},         {SN_S1B, ExecuteS1b}, {SN_S1M, ExecuteS1m},   {SN_S2A, ExecuteS2a},
    {SN_S2B, ExecuteS2b},         {SN_S2M, ExecuteS2m},
};

// Indexed by node type (a byte).
struct CommandTable {
    StoryCommand byType[256] = {};
    CommandTable() {
        // Types are used as an index unchecked, so each must lie in 0 to 255; a type listed twice
        // would keep its later command.
        for (const CommandEntry& e : kStoryCommands) byType[e.type] = e.command;
    }
};

CommandTable& Table() {
    // Built on first use and kept for the whole run, so a replaced entry stays until it is set
    // again.
    static CommandTable table;
    return table;
}

bool IsNodeType(int type) { return type >= 0 && type < static_cast<int>(std::size(Table().byType)); }

}  // namespace

const char16_t* FirstArgument(const ScriptStateNode* node) {
    const char16_t* text = node->GetArgument(0);
    return text ? text : u"";
}

StoryCommand FindStoryCommand(int type) { return IsNodeType(type) ? Table().byType[type] : nullptr; }

StoryCommand SetStoryCommand(int type, StoryCommand command) {
    // Null comes back both for a type outside 0 to 255, where nothing changes, and for an entry
    // that was empty.
    if (!IsNodeType(type)) return nullptr;
    StoryCommand old = Table().byType[type];
    Table().byType[type] = command;
    return old;
}
