#include "host/path.h"
#include "vandrel/temp_place.h"

#include "host/file.h"

#include <cstdlib>

namespace {

bool is_sep(char c)
{
    return c == '/' || c == '\\';
}

bool usable(const std::string &dir)
{
    return !dir.empty() && host_is_dir(dir.c_str()) &&
        host_access(dir.c_str(), HOST_READ_OK | HOST_WRITE_OK) == 0;
}

std::string root_tmp()
{
    return host_root_prefix() + "/tmp";
}

} // namespace

std::string archive_directory(const std::string &archive)
{
    for (std::size_t i = archive.size(); i-- > 1;)
        if (is_sep(archive[i]))
            return archive.substr(0, i);
    if (!archive.empty() && is_sep(archive[0]))
        return "/";
    return ".";
}

std::string temp_directory(const std::string &archive)
{
    const char *tmpdir = std::getenv("TMPDIR");
    const std::string choices[] = {archive_directory(archive), tmpdir ? tmpdir : "", root_tmp(), "."};
    for (const std::string &dir : choices)
        if (usable(dir))
            return dir;
    return "";
}
