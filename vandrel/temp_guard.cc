#include "vandrel/temp_guard.h"

#include "host/file.h"

#include <csignal>
#include <pthread.h>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGTERM};
constexpr std::size_t kGuardNameMax = 4096;

char guarded[kGuardNameMax];
volatile std::sig_atomic_t holding = 0;
bool installed = false;

void on_signal(int sig)
{
    if (holding)
        unlink(guarded);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void install()
{
    for (int sig : kSignals) {
        struct sigaction sa = {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        for (int other : kSignals)
            sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
    // A write past the file size limit then fails like any other write
    // failure and is reported, instead of ending the run with the
    // temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    installed = true;
}

} // namespace

void temp_guard_hold(const char *name)
{
    if (!installed)
        install();
    holding = 0;
    if (std::strlen(name) >= sizeof guarded)
        return;
    std::strcpy(guarded, name);
    holding = 1;
}

void temp_guard_release()
{
    holding = 0;
}

int temp_guard_rename(const char *temp, const char *target)
{
    sigset_t guarded_signals, old;
    sigemptyset(&guarded_signals);
    for (int sig : kSignals)
        sigaddset(&guarded_signals, sig);
    pthread_sigmask(SIG_BLOCK, &guarded_signals, &old);
    int result = host_rename(temp, target);
    holding = 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return result;
}
