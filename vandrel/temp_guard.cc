#include "vandrel/temp_guard.h"

#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"
#include "host/temp.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr const auto &kSignals = host_interrupt_signals;
// The signal handler can reach only a fixed buffer: one of the host's
// limit holds every name that a file can have been created under.
char guarded[host_path_max + 1];
volatile std::sig_atomic_t holding = 0;
bool installed = false;

void on_signal(int sig)
{
    if (holding)
        host_signal_unlink(guarded);
    host_signal_default_and_raise(sig);
}

void install()
{
    for (int sig : kSignals)
        host_set_signal_action(sig, on_signal);
    // A write past the file size limit then fails like any other write
    // failure and is reported, instead of ending the run with the
    // temporary file left behind.
    host_set_signal_action(SIGXFSZ, SIG_IGN);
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

int temp_guard_create(const char *prefix, const char *dir, std::string *name)
{
    if (!installed)
        install();
    HostSignalsHeld held;
    int fd = host_temp_create(prefix, dir, name);
    if (fd >= 0) {
        int saved = errno;
        temp_guard_hold(name->c_str());
        errno = saved;
    }
    return fd;
}

int temp_guard_rename(const char *temp, const char *target)
{
    HostSignalsHeld held;
    int result = host_rename(temp, target);
    holding = 0;
    return result;
}
