// Files a run must not leave behind: a temporary file, a new archive
// while it is written.  Each is guarded by its name in a directory open
// on a descriptor (which stays open while it is guarded) from the moment
// it is created exclusively; it is removed when an interrupt, hang-up,
// quit, broken pipe or termination ends the run, or when the work it
// served fails, and forgotten once it is whole or renamed into place.
// The signal handling of the programs that guard files is here too.
#ifndef HOST_GUARD_H
#define HOST_GUARD_H

#include <string>

// Installs the handler of the interrupt signals: a signal removes every
// guarded file, then calls end(sig), which may use only the handler's
// services of host/signals.h (host_signal_exit, or
// host_signal_default_and_raise to end by the signal once the handler
// returns).  The interactive
// interrupt stays ignored when it was ignored at the first call (a
// program started in the background).
void host_guard_catch(void (*end)(int sig));
// The signals are ignored until host_guard_rearm puts the handler back.
void host_guard_ignore_signals();
void host_guard_rearm();

// Guards the file name in the directory open on dir, or forgets it.
void host_guard_add(int dir, const std::string &name);
void host_guard_forget(int dir, const std::string &name);
// Removes every guarded file now and forgets them all (a fatal error).
void host_guard_remove_all();
// Creates a new temporary file with the prefix exclusively in the
// directory open on dir (host/temp.h) and guards it before any signal can
// come between; name receives its name there.  Returns its descriptor, or
// -1 with errno set.
int host_guard_create_temp(int dir, const char *prefix, std::string *name);

// One guarded file, removed when it goes out of scope neither forgotten
// nor removed.
class host_guarded_file {
public:
    host_guarded_file() = default;
    ~host_guarded_file() { remove(); }
    host_guarded_file(const host_guarded_file &) = delete;
    host_guarded_file &operator=(const host_guarded_file &) = delete;

    // host_guard_create_temp for this file.
    int create_temp(int dir, const char *prefix);
    // Guards the file name in dir that the caller has just made.
    void guard(int dir, const std::string &name);
    // The file is whole, or gone by other means: nothing to remove.
    void forget();
    // The work failed: the file is removed and forgotten.
    void remove();
    // Renames the file to target in the directory open on target_dir and
    // forgets it, the signals held meanwhile: a signal finds either the
    // file still guarded or the rename done.  A failed rename leaves the
    // file guarded.  Returns the rename's result.
    int rename_to(int target_dir, const std::string &target);

    bool active() const { return dir_ != -1; }
    const std::string &name() const { return name_; }

private:
    int dir_ = -1;
    std::string name_;
};

#endif
