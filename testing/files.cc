/*
 * File helpers for tests, which report failure by their return value: false, 0 or something empty.
 * Most wrap one system or stream call; the tree functions walk a directory and go on past single
 * failures, so that one bad entry does not leave the rest undone. make_deep_dir builds on
 * make_dirs, which goes down by directory descriptors.
 */
#include "testing/files.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rcs_testing {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> read_bytes(const std::string &path)
{
    std::string text = read_file(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
    return write_file(path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

bool write_file(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so that an error in writing out the buffer counts too.
    out.close();
    return !out.fail();
}

bool write_script(const std::string &path, std::string_view text)
{
    return write_file(path, text) && chmod(path.c_str(), 0755) == 0;
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

unsigned file_mode(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> list_dir(const std::string &path)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
        while (const dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

bool make_dirs(const std::string &path)
{
    // Each step is relative to the open parent, so the whole path may be longer than the system
    // takes in one call.
    int fd = open(path.starts_with('/') ? "/" : ".", O_RDONLY | O_DIRECTORY);
    std::size_t at = 0;
    while (fd >= 0 && at < path.size()) {
        std::size_t end = std::min(path.find('/', at), path.size());
        std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        // An existing name is accepted here; if it is not a directory, the openat below fails and
        // ends the loop.
        if (mkdirat(fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
            close(fd);
            return false;
        }
        int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool set_mode(const std::string &path, unsigned mode)
{
    return chmod(path.c_str(), mode_t(mode)) == 0;
}

bool make_link(const std::string &target, const std::string &name)
{
    return symlink(target.c_str(), name.c_str()) == 0;
}

bool take_write_away(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> names {path};
    for (fs::recursive_directory_iterator walk(path, error), end; !error && walk != end;
         walk.increment(error))
        if (!walk->is_symlink())
            names.push_back(walk->path());
    // Keeps the outcome of the walk before error is used again below.
    bool taken = !error;
    // Deepest first: a directory keeps its write bits until what is in it
    // has lost theirs.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        fs::permissions(*name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
        taken = taken && !error;
    }
    return taken;
}

bool give_tree(const std::string &path, unsigned uid, unsigned gid)
{
    bool given = lchown(path.c_str(), uid_t(uid), gid_t(gid)) == 0;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(path, error), end;
    // lchown stands before "&& given" so that it runs even after an earlier failure; it changes a
    // link itself, not its target.
    for (; !error && walk != end; walk.increment(error))
        given = lchown(walk->path().c_str(), uid_t(uid), gid_t(gid)) == 0 && given;
    return given && !error;
}

std::string make_deep_dir(const std::string &base, std::size_t length)
{
    constexpr std::size_t kComponent = 99;
    std::string name;
    // Leaves 1 to 100 characters for the last component when length is above 0: for 250, two
    // rounds give 200 and the rest is 50; for 200, one round gives 100 and the rest is 100.
    for (char letter = 'a'; name.size() + kComponent + 1 < length; letter = letter == 'z' ? 'a' : letter + 1)
        name += std::string(kComponent, letter) + "/";
    name += std::string(length - name.size(), 'z');
    return make_dirs(base + "/" + name) ? name : "";
}

} // namespace rcs_testing
