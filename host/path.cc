#include "host/path.h"

#include <cstdlib>

std::string host_path(const char *name)
{
    std::string path = name ? name : "";
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

void host_path_fold(char *name)
{
    for (; name && *name; ++name)
        if (*name == '\\')
            *name = '/';
}

std::string host_root_prefix()
{
    const char *env = std::getenv("ROOTDIR");
    std::string root = env ? env : "";
    if (!root.empty() && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    return root;
}
