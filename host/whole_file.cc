/*
 * Maps a file when it can and otherwise reads it into a vector; a non-null mapped_ tells the
 * accessors and the destructor which of the two holds the bytes.
 */
#include "host/whole_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

struct owned_descriptor {
    int fd;
    ~owned_descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool read_all(int fd, std::vector<unsigned char> &bytes)
{
    std::size_t chunk = 1 << 16;
    for (;;) {
        std::size_t have = bytes.size();
        bytes.resize(have + chunk);
        ssize_t got = ::read(fd, bytes.data() + have, chunk);
        if (got < 0 && errno == EINTR)
            got = 0;
        if (got < 0)
            return false;
        bytes.resize(have + static_cast<std::size_t>(got));
        if (got == 0)
            return true;
        // Asking for as much as is already held doubles the buffer: full reads bring it to 64,
        // 128, then 256 KiB.
        chunk = std::max(chunk, bytes.size());
    }
}

} // namespace

host_whole_file::~host_whole_file()
{
    if (mapped_ != nullptr)
        ::munmap(const_cast<unsigned char *>(mapped_), size_);
}

host_whole_file::load_result host_whole_file::load(const char *name)
{
    owned_descriptor d {::open(name, O_RDONLY | O_CLOEXEC)};
    if (d.fd < 0)
        return kOpenFailed;
    struct stat st;
    // mmap rejects a zero length, so an empty file goes to read_all, as does one whose mapping
    // fails.
    if (::fstat(d.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void *map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, d.fd, 0);
        if (map != MAP_FAILED) {
            mapped_ = static_cast<const unsigned char *>(map);
            size_ = static_cast<std::size_t>(st.st_size);
            // The mapping stays valid after d closes the descriptor on return.
            return kLoaded;
        }
    }
    return read_all(d.fd, read_) ? kLoaded : kReadFailed;
}
