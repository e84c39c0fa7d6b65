#include "host/temp.h"

#include "host/file.h"
#include "host/path.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Counter of the run behind the three letters.  Names that exist already
// are passed over; after zzz it starts again at aaa, since the files of
// earlier names are usually removed by then, and only a full round without
// a free name fails.
unsigned long temp_counter = 0;
constexpr unsigned long kLetterNames = 26 * 26 * 26;

std::string name_for(const std::string &dir, const char *prefix, unsigned long n)
{
    char tail[16];
    std::snprintf(tail, sizeof tail, "%04X.%c%c%c", unsigned(host_process_id()) & 0xFFFFu,
                  char('a' + n / (26 * 26) % 26), char('a' + n / 26 % 26), char('a' + n % 26));
    std::string name = dir;
    if (!name.empty() && name.back() != '/')
        name += '/';
    return name + (prefix ? prefix : "") + tail;
}

// A relative directory made absolute: names in it are handed to child
// programs, which must not take one that begins with "-" for an option.
std::string absolute_dir(const std::string &dir)
{
    if (!dir.empty() && dir[0] == '/')
        return dir;
    std::string cwd = host_getcwd();
    if (cwd.empty())
        return dir;
    if (dir == ".")
        return cwd;
    return cwd + (cwd.back() == '/' ? "" : "/") + dir;
}

} // namespace

std::string host_tmpdir_setting()
{
    const char *tmpdir = std::getenv("TMPDIR");
    return tmpdir ? host_name_as_given(tmpdir) : "";
}

bool host_usable_dir(const std::string &dir)
{
    return !dir.empty() && host_is_dir(dir.c_str()) &&
        host_access(dir.c_str(), kHostReadOk | kHostWriteOk) == 0;
}

bool host_usable_dir(int dir_fd)
{
    return dir_fd >= 0 && host_access_dir(dir_fd, kHostReadOk | kHostWriteOk) == 0;
}

std::string host_temp_dir()
{
    std::string tmpdir = host_tmpdir_setting();
    if (host_usable_dir(tmpdir))
        return absolute_dir(tmpdir);
    if (host_usable_dir("/tmp"))
        return "/tmp";
    return absolute_dir(".");
}

namespace {

// Tries the names of the run in turn: where (a directory and a slash, or
// empty) then the name, relative to dir_fd.
int create_first_free(int dir_fd, const std::string &where, const char *prefix, std::string *name)
{
    for (unsigned long tries = 0; tries < kLetterNames; ++tries) {
        std::string candidate = name_for(where, prefix, temp_counter);
        temp_counter = (temp_counter + 1) % kLetterNames;
        int fd = openat(dir_fd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

int host_temp_create(const char *prefix, const char *dir, std::string *name)
{
    std::string where = dir && *dir ? host_path(dir) : host_temp_dir();
    return create_first_free(AT_FDCWD, where, prefix, name);
}

int host_temp_create_in(int dir_fd, const char *prefix, std::string *name)
{
    return create_first_free(dir_fd, "", prefix, name);
}

int host_temp_name(const char *prefix, const char *dir, std::string *name)
{
    int fd = host_temp_create(prefix, dir, name);
    if (fd < 0)
        return -1;
    close(fd);
    return 0;
}
