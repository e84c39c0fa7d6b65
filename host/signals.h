// The signals that end a run of these programs early (the DOS interactive
// interrupt, hang-up, quit, broken pipe and termination), their handlers,
// the few services a handler may use, and a guard that holds them back
// while a list of files to remove is being changed or a file is being
// renamed into place.
#ifndef HOST_SIGNALS_H
#define HOST_SIGNALS_H

#include <csignal>
#include <cstddef>
#include <pthread.h>

inline constexpr int kHostInterruptSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGTERM};

// Sets what sig does: a handler, SIG_IGN or SIG_DFL.  While a handler
// runs, every interrupt signal is held.
void host_set_signal_action(int sig, void (*handler)(int));

// Whether sig is ignored now (as the interrupt is for a program started in
// the background).
bool host_signal_ignored(int sig);

// Services safe to call from a handler: writing a note to standard error,
// removing a file (by name, or by name in the directory open on dir),
// closing a descriptor, ending the program at once with status, and ending
// it by sig with the signal's default action.
void host_signal_note(const char *text, std::size_t length);
void host_signal_unlink(const char *name);
void host_signal_unlink_at(int dir, const char *name);
void host_signal_close(int fd);
[[noreturn]] void host_signal_exit(int status);
void host_signal_default_and_raise(int sig);

// Blocks the interrupt signals for the calling thread while it lives; a
// signal that arrives meanwhile is delivered when the guard ends.
class host_signals_held {
public:
    host_signals_held()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int sig : kHostInterruptSignals)
            sigaddset(&held, sig);
        pthread_sigmask(SIG_BLOCK, &held, &old_);
    }
    ~host_signals_held() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    host_signals_held(const host_signals_held &) = delete;
    host_signals_held &operator=(const host_signals_held &) = delete;

private:
    sigset_t old_;
};

#endif
