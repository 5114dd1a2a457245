// Running the velm program as a child process of a test: the environment it inherits, and
// one run from start to exit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace game_test {

// The test's own environment without the variables whose names start with one of dropped.
inline std::map<std::string, std::string> InheritedEnvironment(std::initializer_list<const char*> dropped) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        bool keep = true;
        for (const char* prefix : dropped) keep = keep && entry.compare(0, std::strlen(prefix), prefix) != 0;
        if (keep) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return env;
}

struct ChildExit {
    int exitCode = -1;  // -1 when it did not exit by itself
    bool signalled = false;
    long peakKb = 0;  // the most memory it held at once (resident set)
};

// Starts args[0] with args and exactly env: stdin and stdout on /dev/null, stderr into
// errPath. With terminated, the child starts with a SIGTERM already waiting for it
// (blocked across the exec), which it takes as soon as its handler is in place. The
// child's process id, or -1.
inline pid_t StartChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                        const std::string& errPath, bool terminated = false) {
    std::vector<std::string> envText, argText = args;
    for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    for (std::string& a : argText) argv.push_back(a.data());
    for (std::string& e : envText) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        if (terminated) {
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigprocmask(SIG_BLOCK, &term, nullptr);
            raise(SIGTERM);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// Runs args[0] as StartChild does, until it ends.
inline ChildExit RunChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                          const std::string& errPath, bool terminated = false) {
    const pid_t child = StartChild(args, env, errPath, terminated);
    ChildExit out;
    int status = 0;
    struct rusage usage {};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
        out.signalled = WIFSIGNALED(status);
        out.peakKb = usage.ru_maxrss;
    }
    return out;
}

}  // namespace game_test
