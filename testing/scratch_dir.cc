/*
 * Makes a uniquely named directory under /tmp and removes its whole tree when the object is
 * destroyed.
 */
#include "testing/scratch_dir.h"

#include "testing/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace rcs_testing {

scratch_dir::scratch_dir(const std::string &prefix)
{
    std::string name = "/tmp/" + prefix + ".XXXXXX";
    // mkdtemp replaces the X characters in place, so name holds the real path only after this
    // call.
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch directory " + name);
    path_ = name;
}

scratch_dir::~scratch_dir()
{
    if (!remove_tree(path_))
        std::fprintf(stderr, "cannot remove %s\n", path_.c_str());
}

std::string scratch_dir::write(const std::string &name, std::string_view bytes) const
{
    std::string path = *this / name;
    if (!write_file(path, bytes))
        throw std::runtime_error("cannot write " + path);
    return path;
}

bool remove_tree(const std::string &path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a link to a directory is removed itself and its
    // target left alone.
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        // Collected first, so that nothing is removed while the directory is being iterated.
        std::vector<fs::path> entries;
        for (const fs::directory_entry &e : fs::directory_iterator(path, ec))
            entries.push_back(e.path());
        for (const fs::path &e : entries)
            remove_tree(e.string());
    }
    fs::remove(path, ec);
    // remove resets ec, so only its own outcome counts; a path that was already absent gives true.
    return !ec && !fs::exists(fs::symlink_status(path, ec));
}

} // namespace rcs_testing
