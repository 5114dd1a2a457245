// velm-tool's command groups. Each group lives in its own source file and registers
// itself with VELM_TOOL_GROUP; main() dispatches "velm-tool GROUP VERB ARGS...".
// Output on stdout is UTF-8; errors go to stderr and make the exit status 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/limits.h"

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
// Writes "velm-tool: " + message + "\n" to stderr and goes on.
void Warn(const std::string& message);

// The input limits per kind are the game's (lib/limits.h): a larger input is refused as
// "too large" before any of it is read.
using ::kMaxPictureFileBytes;
using ::kMaxTextFileBytes;

// Reads a whole input file; false after the message (missing, unreadable, too large).
bool ReadInput(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* out);
// Writes an output file through the atomic replace (the old file stays whole on failure,
// and nothing but a regular file is replaced); false after the message.
bool WriteOutput(const std::string& path, const void* data, size_t size);
// The complaint about an output written by an engine writer that gives no reason: the
// output is a folder, a device or FIFO, or the disk is full.
std::string CannotWrite(const std::string& path);

}  // namespace tool

#define VELM_TOOL_GROUP(id, name, summary, usage, run) \
    static const ::tool::Registrar g_toolGroup_##id({name, summary, usage, run})
