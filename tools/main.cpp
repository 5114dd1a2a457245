// velm-tool: the engine's command-line tool for archives, scripts, pictures and sounds.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tool.h"

namespace tool {

std::vector<Group>& MutableGroups() {
    static std::vector<Group> groups;
    return groups;
}

Registrar::Registrar(const Group& group) {
    std::vector<Group>& groups = MutableGroups();
    groups.push_back(group);
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return std::strcmp(a.name, b.name) < 0; });
}

const std::vector<Group>& Groups() { return MutableGroups(); }

int Fail(const std::string& message) {
    std::fprintf(stderr, "velm-tool: %s\n", message.c_str());
    return 1;
}

}  // namespace tool

namespace {

const tool::Group* FindGroup(const std::string& name) {
    for (const tool::Group& g : tool::Groups())
        if (name == g.name) return &g;
    return nullptr;
}

void PrintUsage(const tool::Group& g) {
    std::printf("%s", g.usage);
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        Help({});
        return 1;
    }
    if (args[0] == "--help" || args[0] == "-h") return Help({});
    const tool::Group* g = FindGroup(args[0]);
    if (!g) return tool::Fail("unknown command group '" + args[0] + "' (try 'velm-tool help')");
    return g->run(std::vector<std::string>(args.begin() + 1, args.end()));
}
