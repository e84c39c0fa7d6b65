// The signals that end a run of these programs early (the DOS interactive
// interrupt, hang-up, quit, broken pipe and termination), and a guard that
// holds them back while a list of files to remove is being changed or a
// file is being renamed into place.
#ifndef HOST_SIGNALS_H
#define HOST_SIGNALS_H

#include <csignal>
#include <pthread.h>

inline constexpr int host_interrupt_signals[] = {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGTERM};

// Blocks the interrupt signals for the calling thread while it lives; a
// signal that arrives meanwhile is delivered when the guard ends.
class HostSignalsHeld {
public:
    HostSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int sig : host_interrupt_signals)
            sigaddset(&held, sig);
        pthread_sigmask(SIG_BLOCK, &held, &old_);
    }
    ~HostSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    HostSignalsHeld(const HostSignalsHeld &) = delete;
    HostSignalsHeld &operator=(const HostSignalsHeld &) = delete;

private:
    sigset_t old_;
};

#endif
