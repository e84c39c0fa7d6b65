/*
 * Returns the first candidate directory that passes the host's check, already open and paired with
 * its name.
 */
#include "vandrel/temp_place.h"

#include "host/path.h"
#include "host/temp.h"

namespace {

std::string root_tmp()
{
    return host_root_prefix() + "/tmp";
}

bool usable(const host_dir &dir)
{
    return host_usable_dir(dir.fd());
}

} // namespace

temp_place temp_directory(const host_dir &archive_dir, const std::string &archive)
{
    if (usable(archive_dir))
        return {archive_dir.duplicate(), host_directory_of(archive)};
    for (const std::string &dir : {host_tmpdir_setting(), root_tmp(), std::string(".")}) {
        if (!host_usable_dir(dir))
            continue;
        bool refused = false;
        host_dir opened = host_walk_dir(dir.c_str(), &refused);
        // Checked again on the descriptor, since the name may lead to another directory by the
        // time it is opened.
        if (usable(opened))
            return {std::move(opened), dir};
    }
    return {};
}
