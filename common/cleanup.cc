#include "common/cleanup.h"

#include "common/diag.h"
#include "host/file.h"
#include "host/guard.h"
#include "host/signals.h"

namespace {

// The converters' ending of a run a signal stopped, after the guarded
// files went: only async-signal-safe calls, the note written directly, and
// the program ended without running the stream buffers of the interrupted
// code.
void end_run(int)
{
    static const char note[] = "\nRCS: cleaning up\n\n";
    if (!diag_quiet())
        host_signal_note(note, sizeof note - 1);
    host_signal_exit(1);
}

} // namespace

void cleanup_on_abort()
{
    cleanup_remove_registered();
}

void catch_interrupts()
{
    host_guard_catch(end_run);
    diag_set_abort_hook(cleanup_on_abort);
}

void ignore_interrupts()
{
    host_guard_ignore_signals();
}

void restore_interrupts()
{
    host_guard_rearm();
}

void cleanup_register(const std::string &path)
{
    host_guard_add(kHostCwdFd, path);
}

void cleanup_register_at(int dir, const std::string &name)
{
    host_guard_add(dir, name);
}

void cleanup_forget(const std::string &path)
{
    host_guard_forget(kHostCwdFd, path);
}

void cleanup_forget_at(int dir, const std::string &name)
{
    host_guard_forget(dir, name);
}

void cleanup_remove_registered()
{
    host_guard_remove_all();
}
