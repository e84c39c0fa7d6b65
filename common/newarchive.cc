#include "common/newarchive.h"

#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"

#include <cerrno>

new_archive::~new_archive()
{
    discard();
}

std::FILE *new_archive::create(const HostDir &dir, const std::string &path, mode_t source_mode)
{
    discard();
    std::string base = host_path(path.c_str()).substr(host_final_component(path));
    int fd;
    {
        HostSignalsHeld held;
        fd = place_.create(dir, base);
        if (fd < 0)
            return nullptr;
        guard_.guard(place_.dir_fd(), place_.temp_name());
    }
    out_ = host_fdopen(fd, "w");
    if (!out_) {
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
        bool failed = std::fflush(out_) != 0 || std::ferror(out_);
        int saved = errno;
        failed = std::fclose(out_) != 0 || failed;
        out_ = nullptr;
        if (failed) {
            *write_failed = true;
            discard();
            errno = saved;
            return -1;
        }
    }
    mode_t mode = read_only ? mode_ & ~mode_t(0222) : mode_;
    if (place_.commit(mode) != 0) {
        int saved = errno;
        discard();
        errno = saved;
        return -1;
    }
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
