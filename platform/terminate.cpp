// Termination signals as a quit request (see terminate.h).
#include "platform/terminate.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace platform {

namespace {

volatile sig_atomic_t g_terminate = 0;
std::atomic<bool> g_installed{false};

extern "C" void OnTerminationSignal(int) { g_terminate = 1; }

}  // namespace

void InstallTerminationHandlers() {
    if (g_installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // One-shot: a game that does not end after the first request can still be stopped.
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() { return g_terminate != 0; }

void ClearTerminationRequest() { g_terminate = 0; }

}  // namespace platform
