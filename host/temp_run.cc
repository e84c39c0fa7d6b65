/*
 * Ties a run's temporary files to a lock file, so that whether the run still lives can be read
 * from the lock itself. The constructor first sweeps the directory: each lock file that can be
 * locked exclusively marks a dead run, and the files with its digits are removed. It then takes a
 * shared lock under its own digits and keeps the descriptor open until the destructor, since
 * closing it gives up the lock.
 */
#include "host/temp_run.h"

#include "host/dir.h"
#include "host/file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kLockSuffix[] = ".lck";
constexpr std::size_t kDigits = 4;

std::string digits_of_run()
{
    char digits[8];
    // The mask keeps the result at exactly kDigits characters: process 0x1A2B3 gives "A2B3".
    // Processes 65536 apart therefore share digits, and so a lock file.
    std::snprintf(digits, sizeof digits, "%04X", unsigned(host_process_id()) & 0xFFFFu);
    return digits;
}

bool hex_digits(const std::string &text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c)))
            return false;
    // An empty text passes the loop and is turned down here.
    return text.size() == kDigits;
}

// The digits of name when it is prefix, four digits and tail (a dot and
// three lower-case letters when tail is empty); else the empty text.
std::string digits_in(const std::string &name, const std::string &prefix, const char *tail)
{
    // A name shorter than prefix compares unequal, so the substr below cannot start past its end.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return "";
    std::string rest = name.substr(prefix.size());
    std::string digits = rest.substr(0, kDigits);
    std::string after = rest.size() > kDigits ? rest.substr(kDigits) : "";
    if (!hex_digits(digits))
        return "";
    // With prefix "t", "t0A3F.lck" gives "0A3F" for the tail ".lck", and "t0A3F.aab" gives it for
    // the empty tail.
    if (*tail)
        return after == tail ? digits : "";
    bool letters = after.size() == 4 && after[0] == '.';
    for (std::size_t i = 1; letters && i < after.size(); ++i)
        letters = after[i] >= 'a' && after[i] <= 'z';
    return letters ? digits : "";
}

bool ours(int dir, const char *name, struct stat *st)
{
    return fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st->st_mode) &&
        st->st_uid == geteuid() && st->st_nlink == 1;
}

// Removes the files of the dead run whose lock file is lock (held
// exclusively on fd), then the lock file.
void remove_run(int dir, const std::vector<std::string> &names, const std::string &prefix,
                const std::string &digits, const std::string &lock, int fd)
{
    struct stat st;
    for (const std::string &name : names)
        if (digits_in(name, prefix, "") == digits && ours(dir, name.c_str(), &st))
            unlinkat(dir, name.c_str(), 0);
    if (host_still_named(dir, lock.c_str(), fd))
        unlinkat(dir, lock.c_str(), 0);
}

void sweep(int dir, const std::string &prefix)
{
    std::vector<std::string> names;
    host_dir_entries_at(dir, names);
    for (const std::string &lock : names) {
        std::string digits = digits_in(lock, prefix, kLockSuffix);
        struct stat st;
        if (digits.empty() || !ours(dir, lock.c_str(), &st))
            continue;
        int fd = openat(dir, lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A live run's shared lock makes this fail at once, and its files are left alone.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            remove_run(dir, names, prefix, digits, lock, fd);
        close(fd);
    }
}

} // namespace

host_temp_run::host_temp_run(const host_dir &dir, const char *prefix) : dir_(dir.duplicate())
{
    if (!dir_.valid())
        return;
    // Sweeping comes before locking: once this run held its shared lock, leftovers of a dead run
    // with the same digits would look alive.
    sweep(dir_.fd(), prefix);
    lock_name_ = prefix + digits_of_run() + kLockSuffix;
    lock_fd_ =
        openat(dir_.fd(), lock_name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    if (lock_fd_ >= 0 &&
        (fstat(lock_fd_, &st) != 0 || !S_ISREG(st.st_mode) || flock(lock_fd_, LOCK_SH) != 0)) {
        close(lock_fd_);
        lock_fd_ = -1;
    }
    // Without a lock the run goes on unmarked, and the destructor has nothing to undo.
    if (lock_fd_ < 0)
        lock_name_.clear();
}

host_temp_run::~host_temp_run()
{
    if (lock_fd_ < 0)
        return;
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
        if (host_still_named(dir_.fd(), lock_name_.c_str(), lock_fd_))
            unlinkat(dir_.fd(), lock_name_.c_str(), 0);
    }
    close(lock_fd_);
}
