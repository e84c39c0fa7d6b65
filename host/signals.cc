/*
 * Thin wrappers over the system's signal, write, unlink and exit calls, which let a handler tidy
 * up and end the process without stdio or the heap.
 */
#include "host/signals.h"

#include <fcntl.h>
#include <unistd.h>

void host_set_signal_action(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    for (int s : kHostInterruptSignals)
        sigaddset(&sa.sa_mask, s);
    sigaction(sig, &sa, nullptr);
}

bool host_signal_ignored(int sig)
{
    struct sigaction old = {};
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void host_signal_note(const char *text, std::size_t length)
{
    ssize_t ignored = write(STDERR_FILENO, text, length);
    (void)ignored;
}

void host_signal_unlink(const char *name)
{
    unlink(name);
}

void host_signal_unlink_at(int dir, const char *name)
{
    unlinkat(dir, name, 0);
}

void host_signal_close(int fd)
{
    close(fd);
}

void host_signal_exit(int status)
{
    _exit(status);
}

void host_signal_default_and_raise(int sig)
{
    // The default goes in before the raise, or the handler would simply run again.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
