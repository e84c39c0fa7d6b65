/*
 * Carries a new archive from its search to its finished file. place finds the directory and hands
 * it to create, which opens the temporary file and its stream; the caller writes to that stream,
 * and put_in_place ends the work through commit. A failure once the temporary file exists goes
 * through discard, which leaves the object ready for another create. errno carries the reason
 * between the steps and picks the message.
 */
#include "common/newarchive.h"

#include "common/diag.h"
#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"

#include <cerrno>

new_archive::~new_archive()
{
    discard();
}

std::FILE *new_archive::create(const host_dir &dir, const std::string &path, mode_t source_mode)
{
    discard();
    std::string base = host_base_name(host_path(path.c_str()));
    int fd;
    {
        // The file is created and put under guard in one scope of held signals, so that no
        // interrupt falls between the two and leaves a temporary file nobody removes.
        host_signals_held held;
        fd = place_.create(dir, base);
        if (fd < 0)
            return nullptr;
        guard_.guard(place_.dir_fd(), place_.temp_name());
    }
    out_ = host_fdopen(fd, "w");
    if (!out_) {
        // discard closes and removes files, which may change errno; the caller needs the reason
        // fdopen gave.
        int saved = errno;
        discard();
        errno = saved;
        return nullptr;
    }
    mode_ = host_creation_mode(0666) & host_source_limit(source_mode);
    return out_;
}

int new_archive::commit(bool read_only, bool *write_failed)
{
    *write_failed = false;
    if (!out_ && !place_.active()) {
        errno = EBADF;
        return -1;
    }
    if (out_) {
        // ferror catches a write that failed earlier even when this flush succeeds.
        bool failed = std::fflush(out_) != 0 || std::ferror(out_);
        int saved = errno;
        // fclose stands first in the expression so that the stream is closed even after a failed
        // flush.
        failed = std::fclose(out_) != 0 || failed;
        out_ = nullptr;
        if (failed) {
            *write_failed = true;
            discard();
            errno = saved;
            return -1;
        }
    }
    // Read-only clears the three write bits: 0644 becomes 0444.
    mode_t mode = read_only ? mode_ & ~mode_t(0222) : mode_;
    if (place_.commit(mode) != 0) {
        int saved = errno;
        discard();
        errno = saved;
        return -1;
    }
    // The guard is dropped only once the file has its own name; until then an interrupted run
    // still has a temporary file to remove.
    guard_.forget();
    return 0;
}

void new_archive::discard()
{
    if (out_) {
        std::fclose(out_);
        out_ = nullptr;
    }
    if (place_.active()) {
        place_.discard();
        guard_.forget();
    }
}

namespace {

// The stream buffer of a new archive: archives are written in large runs.
constexpr std::size_t kStreamBuffer = 1 << 16;

} // namespace

std::FILE *new_archive::place(archive_lock lock, const std::string &work, mode_t source_mode,
                              const archive_messages &say)
{
    host_dir dir;
    switch (find_archive(lock, work.c_str(), &path_, &dir)) {
    case archive_search::kExists:
        diag_error(0, say.exists, path_.c_str());
        return nullptr;
    case archive_search::kFailed:
        if (say.no_place)
            diag_error(1, say.no_place, work.c_str());
        return nullptr;
    case archive_search::kCreatable:
        break;
    }
    if (!create(dir, path_, source_mode)) {
        if (errno == EBUSY)
            diag_error(0, say.busy, path_.c_str());
        else if (errno == EEXIST)
            diag_error(0, say.exists, (path_ + kHostPartialSuffix).c_str());
        else
            diag_error(1, say.cannot_open, path_.c_str());
        return nullptr;
    }
    // setvbuf has to come before the first write to the stream.
    std::setvbuf(out_, nullptr, _IOFBF, kStreamBuffer);
    return out_;
}

bool new_archive::put_in_place(bool read_only, const archive_messages &say)
{
    bool write_failed = false;
    if (commit(read_only, &write_failed) == 0)
        return true;
    if (write_failed)
        diag_error(1, "write error on output file %s", path_.c_str());
    else if (errno == EEXIST)
        diag_error(0, say.exists, path_.c_str());
    else
        diag_error(1, say.cannot_open, path_.c_str());
    return false;
}
