#include "common/newarchive.h"

#include "common/cleanup.h"
#include "host/file.h"
#include "host/path.h"

#include <cerrno>

new_archive::~new_archive()
{
    discard();
}

std::FILE *new_archive::create(const HostDir &dir, const std::string &path, mode_t source_mode)
{
    discard();
    std::string base = host_path(path.c_str()).substr(host_final_component(path));
    int fd = place_.create(dir, base);
    if (fd < 0)
        return nullptr;
    registered_dir_ = place_.dir_fd();
    registered_name_ = place_.temp_name();
    cleanup_register_at(registered_dir_, registered_name_);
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
    forget();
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
        forget();
    }
}

void new_archive::forget()
{
    if (registered_dir_ != -1)
        cleanup_forget_at(registered_dir_, registered_name_);
    registered_dir_ = -1;
}
