// velm-tool: the engine's command-line tool for archives, scripts, pictures and sounds.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/file.h"
#include "tools/tool.h"

namespace tool {

// Keeps the command groups in one list and hands the command line to the group its first word
// names, turning the group's result into the exit status. Groups enter through Registrar and are
// looked up by Dispatch and Help. The list is a function-local static, so it is constructed on
// first use, even by a Registrar built during static initialization in another source file.
std::vector<Group>& MutableGroups() {
    static std::vector<Group> groups;
    return groups;
}

Registrar::Registrar(const Group& group) {
    std::vector<Group>& groups = MutableGroups();
    groups.push_back(group);
    // Sorted after each insertion, because the order in which static objects of different source
    // files are built is unspecified; the help list thus comes out the same in any build.
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return std::strcmp(a.name, b.name) < 0; });
}

const std::vector<Group>& Groups() { return MutableGroups(); }

int Fail(const std::string& message) {
    Warn(message);
    return 1;
}

void Warn(const std::string& message) { std::fprintf(stderr, "velm-tool: %s\n", message.c_str()); }

// A failure is already reported on stderr here, so callers return 1 without a message of their
// own.
bool ReadInput(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* out) {
    std::string error;
    if (platform::ReadFileBytes(path, out, maxBytes, &error)) return true;
    Fail(error);
    return false;
}

std::string CannotWrite(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return "cannot write '" + path + "': it is not a regular file; it is left alone";
    return "cannot write '" + path + "' (a missing folder, no permission or a full disk); any old file is left whole";
}

bool WriteOutput(const std::string& path, const void* data, size_t size) {
    std::string error;
    if (platform::ReplaceFileAtomically(path, data, size, &error)) return true;
    Fail(error);
    return false;
}

}  // namespace tool

namespace {

// The result points into the registry's vector, so it holds only until another group is
// registered.
const tool::Group* FindGroup(const std::string& name) {
    for (const tool::Group& g : tool::Groups())
        if (name == g.name) return &g;
    return nullptr;
}

void PrintUsage(const tool::Group& g) {
    std::printf("%s", g.usage);
    // Usage texts may end with or without a newline. The first test keeps the index from wrapping
    // below zero on an empty text.
    if (g.usage[0] && g.usage[std::strlen(g.usage) - 1] != '\n') std::printf("\n");
}

int Help(const std::vector<std::string>& args) {
    if (!args.empty()) {
        const tool::Group* g = FindGroup(args[0]);
        if (!g) return tool::Fail("unknown command group '" + args[0] + "'");
        PrintUsage(*g);
        return 0;
    }
    std::printf("velm-tool: the velm engine's tool for archives, scripts, pictures and sounds\n\n");
    std::printf("usage: velm-tool GROUP VERB [ARGS...]\n\n");
    for (const tool::Group& g : tool::Groups()) std::printf("  %-8s %s\n", g.name, g.summary);
    std::printf("\n'velm-tool help GROUP' lists a group's verbs.\n");
    return 0;
}

VELM_TOOL_GROUP(help, "help", "this list, or a group's verbs", "velm-tool help [GROUP]\n", Help);

int Dispatch(const std::vector<std::string>& args) {
    // A bare call prints the same list as help but exits with 1, since no command ran.
    if (args.empty()) {
        Help({});
        return 1;
    }
    if (args[0] == "--help" || args[0] == "-h") return Help({});
    const tool::Group* g = FindGroup(args[0]);
    if (!g) return tool::Fail("unknown command group '" + args[0] + "' (try 'velm-tool help')");
    // The group's own name is dropped: "script run a.txt" reaches the group as {"run", "a.txt"}.
    return g->run(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace

// Whatever a command printed must have reached its reader: a write error on standard
// output (a full disk, a closed pipe) makes the exit status 1 whatever the command said.
int main(int argc, char** argv) {
    int status;
    try {
        status = Dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        status = tool::Fail("out of memory");
    }
    // Cleared so that a stale errno is not given as the reason: when an earlier write failed and
    // this flush succeeds, ferror still reports the error but its cause is no longer known.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        status = tool::Fail(std::string("cannot write to standard output") +
                            (errno ? ": " + std::string(std::strerror(errno)) : ""));
    return status;
}
