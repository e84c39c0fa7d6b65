#include "host/path.h"
#include "vandrel/temp_place.h"

#include "host/temp.h"

namespace {

std::string root_tmp()
{
    return host_root_prefix() + "/tmp";
}

} // namespace

std::string temp_directory(const std::string &archive)
{
    const std::string choices[] = {host_directory_of(archive), host_tmpdir_setting(), root_tmp(), "."};
    for (const std::string &dir : choices)
        if (host_usable_dir(dir))
            return dir;
    return "";
}
