/*
 * Decides whether a configuration file may be read and which settings of a found one are obeyed.
 * host_open_config opens the file, keeps it only if it is regular and, for a local one, asks
 * host_distrust about its status before making a stream of it. host_found_setting_refusal works on
 * text alone: it sorts the key into program, place or mapping and has host_place_leaves judge the
 * value entry by entry. No state is kept between calls.
 */
#include "host/trust.h"

#include "host/file.h"
#include "host/link.h"
#include "host/path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kProgramSettings[] = {"diffpath", "diffbpath"};
constexpr std::string_view kPlaceSettings[] = {"rcspath", "rcsdir", "rcswork", "logfile"};
constexpr std::string_view kMapSetting = "worktoarch";

// Both slashes separate components, and only a whole component counts: "a\..\b" matches, "a..b"
// does not.
bool dot_dot_component(std::string_view entry)
{
    for (std::size_t start = 0; start <= entry.size();) {
        std::size_t end = entry.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = entry.size();
        if (entry.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// Prefixes are peeled off in order before the test for a leading slash: "%v:/rcs" becomes ":/rcs",
// then "/rcs", and leaves; "%v:rcs" ends as "rcs" and stays.
bool entry_leaves(std::string_view entry)
{
    if (dot_dot_component(entry))
        return true;
    if (entry.size() >= 2 && entry[0] == '%' && (entry[1] == 'v' || entry[1] == 'V'))
        entry.remove_prefix(2);
    if (host_has_drive(entry))
        entry.remove_prefix(2);
    else if (!entry.empty() && entry.front() == ':')
        entry.remove_prefix(1);
    return !entry.empty() && (entry.front() == '/' || entry.front() == '\\');
}

} // namespace

const char *host_distrust(const struct stat &st)
{
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return "owned by another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "writable by others";
    return nullptr;
}

bool host_setting_has_variable(std::string_view key)
{
    return key == "rcspath" || key == "rcsdir" || key == "rcswork";
}

bool host_place_leaves(std::string_view value)
{
    for (std::size_t start = 0; start <= value.size();) {
        std::size_t end = value.find(';', start);
        if (end == std::string_view::npos)
            end = value.size();
        // One bad entry condemns the whole list: "rcs;../old" leaves because of its second entry.
        if (entry_leaves(value.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

const char *host_found_setting_refusal(std::string_view key, std::string_view value)
{
    for (std::string_view program : kProgramSettings)
        if (key == program)
            return kHostSettingRuns;
    // Only the start of the key is compared, so a longer key beginning with "worktoarch" is a
    // mapping too.
    bool map = key.substr(0, kMapSetting.size()) == kMapSetting;
    bool place = map;
    for (std::string_view name : kPlaceSettings)
        place = place || key == name;
    if (!place)
        return nullptr;
    // A mapping may be written "worktoarch = key=pattern".
    std::size_t eq = value.find('=');
    // The part after '=' needs its own test: in "x=../y" the first component is "x=..", which
    // passes as a plain name.
    if (host_place_leaves(value) ||
        (map && eq != std::string_view::npos && host_place_leaves(value.substr(eq + 1))))
        return kHostSettingLeaves;
    return nullptr;
}

std::FILE *host_open_config(const char *name, host_config_kind kind, std::string *why)
{
    why->clear();
    // Not waiting for a writer: a FIFO is refused below, not read.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK;
    bool refused = false;
    int fd = kind == host_config_kind::kSystem ? open(host_name_as_given(name).c_str(), kFlags | O_CLOEXEC)
                                               : host_open_following(name, kFlags, &refused);
    if (refused)
        *why = host_link_refusal();
    if (fd < 0)
        return nullptr;
    struct stat st;
    fd = host_keep_regular(fd, &st);
    if (fd < 0) {
        // A directory is refused as DOS refuses to open one (EISDIR).
        if (errno != EISDIR) {
            *why = errno == EINVAL ? "not a regular file" : "cannot be examined";
            errno = EACCES;
        }
        return nullptr;
    }
    // The status belongs to the open descriptor, so the verdict is about the very file that will
    // be read, even if its name is changed meanwhile.
    const char *reason = kind == host_config_kind::kSystem ? nullptr : host_distrust(st);
    std::FILE *in = reason ? nullptr : fdopen(fd, "r");
    if (!in) {
        // Saved first because close may change errno; a refusal reports EACCES instead.
        int saved = errno;
        close(fd);
        if (reason)
            *why = reason;
        errno = reason ? EACCES : saved;
    }
    return in;
}
