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
volatile int guarded_dir = host_cwd_fd;
volatile std::sig_atomic_t holding = 0;
bool installed = false;

void on_signal(int sig)
{
    if (holding)
        host_signal_unlink_at(guarded_dir, guarded);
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

void temp_guard_hold(int dir_fd, const char *name)
{
    if (!installed)
        install();
    holding = 0;
    if (std::strlen(name) >= sizeof guarded)
        return;
    std::strcpy(guarded, name);
    guarded_dir = dir_fd;
    holding = 1;
}

void temp_guard_release()
{
    holding = 0;
}

int temp_guard_create(int dir_fd, const char *prefix, std::string *name)
{
    if (!installed)
        install();
    HostSignalsHeld held;
    int fd = host_temp_create_in(dir_fd, prefix, name);
    if (fd >= 0) {
        int saved = errno;
        temp_guard_hold(dir_fd, name->c_str());
        errno = saved;
    }
    return fd;
}

int temp_guard_rename(int temp_dir_fd, const char *temp, int dir_fd, const char *target)
{
    HostSignalsHeld held;
    int result = host_rename_at(temp_dir_fd, temp, dir_fd, target);
    holding = 0;
    return result;
}
