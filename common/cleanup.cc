#include "common/cleanup.h"

#include "common/archpath.h"
#include "common/diag.h"
#include "host/file.h"
#include "host/signals.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr const auto &kSignals = host_interrupt_signals;

bool interrupt_was_ignored = false;

// Files to remove when the run ends abnormally.  The handler reads the
// list, so it is changed only while the signals are blocked.
std::vector<std::string> registered;

void set_disposition(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals)
        sigaddset(&sa.sa_mask, s);
    sigaction(sig, &sa, nullptr);
}

// Only async-signal-safe calls: the note is written directly, the files
// are unlinked, the archive's descriptor closed, and the program ends
// without running the stream buffers of the interrupted code.
void on_signal(int sig)
{
    signal(sig, SIG_IGN);
    static const char note[] = "\nRCS: cleaning up\n\n";
    if (!diag_quiet()) {
        ssize_t ignored = write(STDERR_FILENO, note, sizeof note - 1);
        (void)ignored;
    }
    for (const std::string &path : registered)
        unlink(path.c_str());
    if (archive_input)
        close(fileno(archive_input));
    _exit(1);
}

void arm(bool take_note)
{
    struct sigaction old = {};
    if (take_note) {
        struct sigaction ign = {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGINT, &ign, &old);
        interrupt_was_ignored = old.sa_handler == SIG_IGN;
    }
    if (!interrupt_was_ignored)
        set_disposition(SIGINT, on_signal);
    else
        set_disposition(SIGINT, SIG_IGN);
    for (int sig : kSignals)
        if (sig != SIGINT)
            set_disposition(sig, on_signal);
}

} // namespace

void cleanup_on_abort()
{
    cleanup_remove_registered();
    per_file_cleanup();
}

void catch_interrupts()
{
    arm(true);
    diag_set_abort_hook(cleanup_on_abort);
}

void ignore_interrupts()
{
    for (int sig : kSignals)
        set_disposition(sig, SIG_IGN);
}

void restore_interrupts()
{
    arm(false);
}

int per_file_cleanup()
{
    ignore_interrupts();
    close_archive_input();
    restore_interrupts();
    return 1;
}

void cleanup_register(const std::string &path)
{
    HostSignalsHeld block;
    if (std::find(registered.begin(), registered.end(), path) == registered.end())
        registered.push_back(path);
}

void cleanup_forget(const std::string &path)
{
    HostSignalsHeld block;
    registered.erase(std::remove(registered.begin(), registered.end(), path), registered.end());
}

void cleanup_remove_registered()
{
    HostSignalsHeld block;
    for (const std::string &path : registered)
        unlink(path.c_str());
    registered.clear();
}

void cleanup_discard(std::FILE *out, const std::string &path)
{
    std::fclose(out);
    host_remove(path.c_str());
    cleanup_forget(path);
}
