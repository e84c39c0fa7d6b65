#include "host/dir.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>

#include "host/path.h"

bool host_dir_entries(const char *dir, std::vector<std::string> &names)
{
    names.clear();
    std::unique_ptr<DIR, int (*)(DIR *)> d(opendir(host_path(dir).c_str()), closedir);
    if (!d)
        return false;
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
