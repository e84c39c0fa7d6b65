#include "common/cleanup.h"

#include "common/archpath.h"
#include "common/diag.h"
#include "host/file.h"
#include "host/signals.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

constexpr const auto &kSignals = host_interrupt_signals;

bool interrupt_was_ignored = false;

// Files to remove when the run ends abnormally, each by its name in a
// directory open on a descriptor (or the current directory).  The handler
// reads the list, so it is changed only while the signals are blocked.
struct registered_file {
    int dir;
    std::string name;
    bool operator==(const registered_file &) const = default;
};
std::vector<registered_file> registered;

void remove_file(const registered_file &file)
{
    host_signal_unlink_at(file.dir, file.name.c_str());
}

// Only async-signal-safe calls: the note is written directly, the files
// are unlinked, the archive's descriptor closed, and the program ends
// without running the stream buffers of the interrupted code.
void on_signal(int sig)
{
    host_set_signal_action(sig, SIG_IGN);
    static const char note[] = "\nRCS: cleaning up\n\n";
    if (!diag_quiet())
        host_signal_note(note, sizeof note - 1);
    for (const registered_file &file : registered)
        remove_file(file);
    if (archive_input)
        host_signal_close(fileno(archive_input));
    host_signal_exit(1);
}

void arm(bool take_note)
{
    if (take_note)
        interrupt_was_ignored = host_signal_ignored(SIGINT);
    host_set_signal_action(SIGINT, interrupt_was_ignored ? SIG_IGN : on_signal);
    for (int sig : kSignals)
        if (sig != SIGINT)
            host_set_signal_action(sig, on_signal);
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
        host_set_signal_action(sig, SIG_IGN);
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
    cleanup_register_at(host_cwd_fd, path);
}

void cleanup_register_at(int dir, const std::string &name)
{
    HostSignalsHeld block;
    registered_file file {dir, name};
    if (std::find(registered.begin(), registered.end(), file) == registered.end())
        registered.push_back(file);
}

void cleanup_forget(const std::string &path)
{
    cleanup_forget_at(host_cwd_fd, path);
}

void cleanup_forget_at(int dir, const std::string &name)
{
    HostSignalsHeld block;
    registered_file file {dir, name};
    registered.erase(std::remove(registered.begin(), registered.end(), file), registered.end());
}

void cleanup_remove_registered()
{
    HostSignalsHeld block;
    for (const registered_file &file : registered)
        remove_file(file);
    registered.clear();
}

void cleanup_discard(std::FILE *out, const std::string &path)
{
    std::fclose(out);
    host_remove(path.c_str());
    cleanup_forget(path);
}
