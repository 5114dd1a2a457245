// The game's presentation commands as the dispatcher of its command nodes finds them: one
// entry point per node type, each returning the node to run next (null ends the run). The
// text, picture, sound and choice commands are built in their own files.
#pragma once

namespace TextScript {
class ScriptStateNode;
}

using StoryCommand = TextScript::ScriptStateNode* (*)(TextScript::ScriptStateNode* node);

// The node's first argument (the text, name or count of a command), "" when it has none.
const char16_t* FirstArgument(const TextScript::ScriptStateNode* node);

// The game's command for a node type, or null when the engine runs that type.
StoryCommand FindStoryCommand(int type);
// Puts command in place of a type's entry (null gives the type to the engine) and returns
// the entry it replaces; tests put stand-ins here.
StoryCommand SetStoryCommand(int type, StoryCommand command);

// Text, voice and page commands.
TextScript::ScriptStateNode* ExecuteMessage(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteVoi(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteTof(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteSed(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecutePage(TextScript::ScriptStateNode* node);
// Picture and character commands.
TextScript::ScriptStateNode* ExecuteGrp(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteChr(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteChl(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteSfs(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteFls(TextScript::ScriptStateNode* node);
// Music and effect commands.
TextScript::ScriptStateNode* ExecuteWav(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteS1a(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteS1b(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteS1m(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteS2a(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteS2b(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteS2m(TextScript::ScriptStateNode* node);
// Choices, route selection and endings.
TextScript::ScriptStateNode* ExecuteSel(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteSsl(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteEnd(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteEnd1(TextScript::ScriptStateNode* node);
TextScript::ScriptStateNode* ExecuteEnd2(TextScript::ScriptStateNode* node);
