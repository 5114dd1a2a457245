// velm-tool's command groups. Each group lives in its own source file and registers
// itself with VELM_TOOL_GROUP; main() dispatches "velm-tool GROUP VERB ARGS...".
// Output on stdout is UTF-8; errors go to stderr and make the exit status 1.
#pragma once

#include <string>
#include <vector>

namespace tool {

// args holds everything after the group name (the verb first).
using GroupMain = int (*)(const std::vector<std::string>& args);

struct Group {
    const char* name;
    const char* summary;  // one line for the group list
    const char* usage;    // the group's verbs, one per line
    GroupMain run;
};

// Registers a group at start-up; the list is kept in name order.
struct Registrar {
    explicit Registrar(const Group& group);
};
const std::vector<Group>& Groups();

// Writes "velm-tool: " + message + "\n" to stderr and returns 1.
int Fail(const std::string& message);

}  // namespace tool

#define VELM_TOOL_GROUP(id, name, summary, usage, run) \
    static const ::tool::Registrar g_toolGroup_##id({name, summary, usage, run})
