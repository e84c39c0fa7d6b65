/*
 * Keeps a list of files to be unlinked when a signal ends the run. Functions that change the list
 * hold the signals while they do so, because the handler walks it. host_guard_catch must come
 * before any rearming, since it supplies the function the handler finishes with. A
 * host_guarded_file ties one entry to an object, with dir_ at -1 while it guards nothing.
 */
#include "host/guard.h"

#include "host/file.h"
#include "host/signals.h"
#include "host/temp.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

namespace {

// The handler reads the list, so it is changed only while the signals are
// held.
struct guarded_file {
    // Just the number is stored, so the descriptor must stay open while the entry is listed.
    int dir;
    std::string name;
    bool operator==(const guarded_file &) const = default;
};
std::vector<guarded_file> guarded;

void (*end_run)(int) = nullptr;
bool interrupt_was_ignored = false;

// Only async-signal-safe calls: the files are unlinked and the program's
// ending does the rest.
void on_signal(int sig)
{
    for (const guarded_file &file : guarded)
        host_signal_unlink_at(file.dir, file.name.c_str());
    end_run(sig);
}

void arm()
{
    // An interrupt already ignored when the program started stays ignored; the loop skips SIGINT
    // to keep that.
    host_set_signal_action(SIGINT, interrupt_was_ignored ? SIG_IGN : on_signal);
    for (int sig : kHostInterruptSignals)
        if (sig != SIGINT)
            host_set_signal_action(sig, on_signal);
}

} // namespace

void host_guard_catch(void (*end)(int sig))
{
    static bool noted = false;
    if (!noted) {
        // Asked on the first call only, as later the answer would reflect this program's own
        // settings.
        interrupt_was_ignored = host_signal_ignored(SIGINT);
        noted = true;
    }
    end_run = end;
    arm();
}

void host_guard_ignore_signals()
{
    for (int sig : kHostInterruptSignals)
        host_set_signal_action(sig, SIG_IGN);
}

void host_guard_rearm()
{
    arm();
}

void host_guard_add(int dir, const std::string &name)
{
    host_signals_held held;
    guarded_file file {dir, name};
    if (std::find(guarded.begin(), guarded.end(), file) == guarded.end())
        guarded.push_back(file);
}

void host_guard_forget(int dir, const std::string &name)
{
    host_signals_held held;
    guarded_file file {dir, name};
    guarded.erase(std::remove(guarded.begin(), guarded.end(), file), guarded.end());
}

void host_guard_remove_all()
{
    host_signals_held held;
    for (const guarded_file &file : guarded)
        host_signal_unlink_at(file.dir, file.name.c_str());
    guarded.clear();
}

int host_guard_create_temp(int dir, const char *prefix, std::string *name)
{
    // Held across both steps, so no signal can arrive while the file exists but is not yet listed.
    host_signals_held held;
    int fd = host_temp_create_in(dir, prefix, name);
    if (fd >= 0) {
        int saved = errno;
        host_guard_add(dir, *name);
        errno = saved;
    }
    return fd;
}

int host_guarded_file::create_temp(int dir, const char *prefix)
{
    remove();
    int fd = host_guard_create_temp(dir, prefix, &name_);
    if (fd >= 0)
        dir_ = dir;
    return fd;
}

void host_guarded_file::guard(int dir, const std::string &name)
{
    forget();
    host_guard_add(dir, name);
    dir_ = dir;
    name_ = name;
}

void host_guarded_file::forget()
{
    if (dir_ != -1)
        host_guard_forget(dir_, name_);
    dir_ = -1;
}

void host_guarded_file::remove()
{
    if (dir_ == -1)
        return;
    int saved = errno;
    // Unlinked before it is forgotten: a signal in between finds the entry still listed, whereas
    // the other order could leave the file behind.
    host_unlink_at(dir_, name_.c_str());
    forget();
    errno = saved;
}

int host_guarded_file::rename_to(int target_dir, const std::string &target)
{
    // Without the hold, a signal after the rename could unlink whatever then bears the old name.
    // If the rename fails, the file stays guarded.
    host_signals_held held;
    int result = host_rename_at(dir_, name_.c_str(), target_dir, target.c_str());
    if (result == 0) {
        int saved = errno;
        forget();
        errno = saved;
    }
    return result;
}
