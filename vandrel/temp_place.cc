/*
 * Tries a fixed list of candidate directories in order and returns the first that exists and may
 * be read and written, or empty text when none does.
 */
#include "host/path.h"
#include "vandrel/temp_place.h"

#include "host/file.h"

#include <cstdlib>

namespace {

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

std::string temp_directory(const std::string &archive)
{
    const char *tmpdir = std::getenv("TMPDIR");
    // An unset TMPDIR becomes empty text, which usable() rejects, so the search goes on.
    const std::string choices[] = {host_directory_of(archive), tmpdir ? tmpdir : "", root_tmp(), "."};
    for (const std::string &dir : choices)
        if (usable(dir))
            return dir;
    return "";
}
