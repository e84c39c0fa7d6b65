#include "host/dir.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

#include "host/path.h"
#include "host/walk.h"

namespace {

// The names in the directory open on fd, which is closed.
bool read_entries(int fd, std::vector<std::string> &names)
{
    std::unique_ptr<DIR, int (*)(DIR *)> d(fd < 0 ? nullptr : fdopendir(fd), closedir);
    if (!d) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    errno = 0;
    while (const dirent *e = readdir(d.get())) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    if (errno != 0)
        return false;
    std::sort(names.begin(), names.end());
    return true;
}

} // namespace

bool host_dir_entries(const char *dir, std::vector<std::string> &names)
{
    names.clear();
    // Reached under the link rule, as every name from the tree is.
    bool refused = false;
    return read_entries(host_walk_open(dir, O_RDONLY | O_DIRECTORY, host_want::kDirectory, &refused), names);
}

bool host_dir_entries_at(int dir_fd, std::vector<std::string> &names)
{
    names.clear();
    return read_entries(openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), names);
}
