// Running the velm program as a child process of a test: the environment it inherits, and
// one run from start to exit.
#pragma once

#include <fcntl.h>
#include <signal.h>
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
    bool hung = false;  // killed at the deadline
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

// How a child ended, from its wait status.
inline ChildExit ExitOf(int status) {
    ChildExit out;
    if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
    out.signalled = WIFSIGNALED(status);
    return out;
}

// How long a run may take before it is taken for a hang and killed (a row that hangs
// fails, and the tests go on).
constexpr int kChildDeadlineSeconds = 240;

// Waits until the child ends, at most seconds; a child still running then is killed and
// reported as signalled, with hung set.
inline ChildExit WaitForChild(pid_t child, int seconds = kChildDeadlineSeconds) {
    ChildExit out;
    if (child <= 0) return out;
    int status = 0;
    for (long waited = 0; waited < seconds * 100L; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child) return ExitOf(status);
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    out = ExitOf(status);
    out.hung = true;
    return out;
}

// Runs args[0] with args and exactly env until it ends (StartChild), or kills it after
// the deadline.
inline ChildExit RunChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                          const std::string& errPath, bool terminated = false) {
    return WaitForChild(StartChild(args, env, errPath, terminated));
}

}  // namespace game_test
