/*
 * Turns names as users, settings and DOS files spell them into the host's spelling, and splits and
 * measures them. The file system is asked in one case only, when a name holding a backslash comes
 * in; the rest works on the text alone. Callers convert a name first, since the splitting
 * functions, apart from the DOS one, take a backslash for part of a component.
 */
#include "host/path.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// Something of this name exists, as written (a link is not followed).
bool exists_as_written(const std::string &name)
{
    struct stat st;
    // A dangling link counts as existing; any failure of lstat, not just a missing file, counts as
    // not existing.
    return lstat(name.c_str(), &st) == 0;
}

} // namespace

std::string host_path(const char *name)
{
    return name ? name : "";
}

std::string host_dos_path(std::string_view name)
{
    std::string path(name);
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string host_name_as_given(std::string_view name)
{
    std::string written(name);
    if (written.find('\\') == std::string::npos || exists_as_written(written))
        return written;
    return host_dos_path(written);
}

void host_take_as_given(char *name)
{
    if (!name)
        return;
    std::string taken = host_name_as_given(name);
    // The conversion swaps byte for byte, so the text fits exactly and the terminating NUL already
    // there stays in place.
    taken.copy(name, taken.size());
}

std::string host_root_prefix()
{
    const char *env = std::getenv("ROOTDIR");
    std::string root = env ? env : "";
    // One separator goes: "/mnt/" gives "/mnt", and "/" gives the empty prefix.
    if (!root.empty() && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    return root;
}

bool host_is_separator(char c)
{
    return c == '/';
}

bool host_has_drive(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

std::size_t host_final_component(std::string_view name)
{
    std::size_t sep = name.rfind('/');
    if (sep != std::string_view::npos)
        return sep + 1;
    return host_has_drive(name) ? 2 : 0;
}

std::string host_base_name(std::string_view name)
{
    return std::string(name.substr(host_final_component(name)));
}

std::size_t host_dos_final_component(std::string_view name)
{
    std::size_t sep = name.find_last_of("/\\");
    if (sep != std::string_view::npos)
        return sep + 1;
    return host_has_drive(name) ? 2 : 0;
}

std::string host_directory_of(std::string_view name)
{
    // Index 0 is left out of the search so that "/b" gives "/" below and not an empty text; "a/b"
    // gives "a", and "a/" also gives "a".
    for (std::size_t i = name.size(); i-- > 1;)
        if (host_is_separator(name[i]))
            return std::string(name.substr(0, i));
    if (!name.empty() && host_is_separator(name[0]))
        return "/";
    return ".";
}

bool host_path_fits(std::string_view name)
{
    bool fits = name.size() <= kHostPathMax;
    for (std::size_t start = 0; fits && start < name.size();) {
        std::size_t end = start;
        while (end < name.size() && !host_is_separator(name[end]))
            ++end;
        fits = end - start <= kHostNameMax;
        start = end + 1;
    }
    if (!fits)
        errno = ENAMETOOLONG;
    return fits;
}
