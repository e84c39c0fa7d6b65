#include "host/path.h"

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
