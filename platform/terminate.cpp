// Termination signals as a quit request (see terminate.h).
#include "platform/terminate.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace platform {

namespace {

volatile sig_atomic_t g_terminate = 0;

extern "C" void OnTerminationSignal(int) { g_terminate = 1; }

}  // namespace

void InstallTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // One-shot: a game that does not end after the first request can still be stopped.
    action.sa_flags = SA_RESETHAND;
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&signals, signal);
    }
    // A parent may have started us with them blocked; a request already waiting arrives now.
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

bool TerminationRequested() { return g_terminate != 0; }

void ClearTerminationRequest() { g_terminate = 0; }

}  // namespace platform
