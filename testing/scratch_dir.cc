#include "testing/scratch_dir.h"

#include "testing/files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace rcs_testing {

namespace {

// Files above this size are left out of a kept copy.
constexpr std::uintmax_t kKeptFileMax = 8u << 20;

// Copies the directories and regular files below from into to (links and
// special files are left out); what cannot be copied is passed over.
void keep_copy(const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const fs::directory_entry &e : fs::directory_iterator(from, ec)) {
        fs::file_status st = e.symlink_status(ec);
        fs::path target = to / e.path().filename();
        if (fs::is_directory(st))
            keep_copy(e.path(), target);
        else if (fs::is_regular_file(st) && e.file_size(ec) <= kKeptFileMax)
            fs::copy_file(e.path(), target, ec);
    }
}

} // namespace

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
    // RCS_TESTING_KEEP=DIR keeps a copy of every scratch directory in DIR,
    // the files the tests made, for scripts/compare-builds.
    if (const char *keep = std::getenv("RCS_TESTING_KEEP"); keep && *keep)
        keep_copy(path_, fs::path(keep) / fs::path(path_).filename());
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
