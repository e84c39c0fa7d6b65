#include "common/archpath.h"

#include "common/diag.h"
#include "host/file.h"
#include "host/link.h"
#include "host/path.h"
#include "host/share.h"
#include "host/walk.h"

#include <cerrno>

namespace {

path_list run_list;

// Splits part at its first %<code> (either case): prefix before it, suffix
// after it.  A second code stays in the suffix as text, with a warning.
bool split_code(const std::string &part, char code, std::string *prefix, std::string *suffix,
                const char *source)
{
    auto find_code = [code](const std::string &s, size_t from) {
        for (size_t i = from; i + 1 < s.size(); ++i)
            if (s[i] == '%' && (s[i + 1] == code || s[i + 1] == code - 'a' + 'A'))
                return i;
        return std::string::npos;
    };
    size_t at = find_code(part, 0);
    if (at == std::string::npos) {
        *prefix = part;
        suffix->clear();
        return false;
    }
    *prefix = part.substr(0, at);
    *suffix = part.substr(at + 2);
    if (find_code(*suffix, 0) != std::string::npos)
        diag_config_warning("missing string after %s= in \"%s\"", "rcspath", source);
    return true;
}

// A pattern is written in DOS spelling: '\\' is '/'.  Letter case stays
// as written: names are case-sensitive here.
path_entry parse_entry(const std::string &written, const char *source)
{
    path_entry entry;
    std::string text = host_dos_path(written);
    size_t base = host_final_component(text);
    std::string dir = text.substr(0, base), file = text.substr(base);
    entry.dir_code = split_code(dir, 'd', &entry.dir_prefix, &entry.dir_suffix, source);
    entry.file_code = split_code(file, 'f', &entry.file_prefix, &entry.file_suffix, source);
    return entry;
}

// The error of a path that the host cannot take (errno says why): it fails
// the working file's conversion only.
int report_too_long()
{
    diag_error(1, "Path to RCS directory too long");
    return -1;
}

// The directory, opened once under the link rule, when it allows writing.
host_dir writable_dir(const char *dir)
{
    bool refused = false;
    host_dir opened = host_walk_dir(dir, &refused);
    if (opened.valid() && host_access_dir(opened.fd(), kHostWriteOk) != 0)
        return host_dir();
    return opened;
}

// Makes one directory level in its parent, reached under the link rule,
// and opens it from there.
host_dir make_dir(const char *dir)
{
    bool refused = false;
    std::string base;
    host_dir parent = host_walk_parent(dir, &base, &refused);
    if (!parent.valid() || (host_mkdir_at(parent.fd(), base.c_str()) != 0 && errno != EEXIST))
        return host_dir();
    host_dir made = host_walk_dir_in(parent, base, &refused);
    if (made.valid() && host_access_dir(made.fd(), kHostWriteOk) != 0)
        return host_dir();
    if (made.valid())
        diag_note(0, "Creating directory \"%s\"", dir);
    return made;
}

bool denied(int err)
{
    return err == EACCES || err == EPERM || err == EISDIR || err == EBUSY;
}

// The directory that will hold the archive named by path may be entered:
// it is no symbolic link that another user planted (reported when it is).
bool archive_dir_may_follow(const char *path)
{
    std::string dir = host_directory_of(path);
    if (host_may_follow(dir.c_str()))
        return true;
    diag_error(0, "%s: %s", dir.c_str(), host_link_refusal());
    errno = EACCES; // what the kernel answers for such a link
    return false;
}

enum class existing_archive { kNone, kOpened, kUnopenable, kInUse, kIrregular };

existing_archive open_existing(const char *path, bool lock, archive_stream *existing)
{
    // Without O_NONBLOCK, a FIFO at the path would hold the open until
    // some writer came; the stream reads in blocking mode again.
    // Only a regular file is opened: a directory is refused as DOS refuses
    // to open one (EISDIR), a device, FIFO or socket is never opened.
    struct stat st;
    int fd = host_open_regular(path, O_RDONLY, lock ? kHostDenyAll : kHostDenyWrite, &st);
    if (fd < 0 && errno == EBUSY)
        return existing_archive::kInUse;
    if (fd < 0 && errno == EINVAL)
        return existing_archive::kIrregular;
    if (fd < 0)
        return denied(errno) ? existing_archive::kUnopenable : existing_archive::kNone;
    std::FILE *in = host_fdopen(fd, "r");
    if (!in)
        return existing_archive::kNone;
    if (lock && (host_lock(fd, 1, 1) < 0 || host_lock_query(fd, 0, 2) < 0)) {
        int saved = errno;
        std::fclose(in);
        errno = saved;
        return saved == EBUSY ? existing_archive::kInUse : existing_archive::kUnopenable;
    }
    if (existing)
        existing->reset(in);
    else
        std::fclose(in);
    return existing_archive::kOpened;
}

} // namespace

path_list path_list_parse(const char *source, const char *value)
{
    path_list list;
    std::string text = value ? value : "";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        list.push_back(parse_entry(text.substr(start, end - start), source));
        start = end + 1;
    }
    return list;
}

const path_list &archive_path_list()
{
    return run_list;
}

void set_archive_path_list(path_list list)
{
    run_list = std::move(list);
}

int build_archive_path(const path_entry &entry, const char *work_name, std::string *path, int create,
                       host_dir *opened_dir)
{
    std::string work = work_name ? work_name : "";
    size_t base = host_final_component(work);
    // The directory loses its final separator; a drive alone keeps its colon.
    std::string dir = work.substr(0, base);
    if (!dir.empty() && host_is_separator(dir.back()))
        dir.pop_back();
    *path = entry.dir_prefix;
    if (entry.dir_code)
        *path += base == 0 ? "." : dir;
    *path += entry.dir_suffix;
    std::string dir_path = *path;
    *path += entry.file_prefix;
    if (entry.file_code)
        *path += work.substr(base);
    *path += entry.file_suffix;
    if (!host_path_fits(*path))
        return report_too_long();

    if (!create)
        return 1;
    if (dir_path.empty()) {
        errno = 0;
        return 0;
    }
    if (dir_path.size() > 1 && dir_path.back() == '/')
        dir_path.pop_back();
    host_dir opened = writable_dir(dir_path.c_str());
    if (!opened.valid())
        opened = make_dir(dir_path.c_str());
    if (!opened.valid())
        return 0;
    if (opened_dir)
        *opened_dir = std::move(opened);
    return 1;
}

int make_archive_dir(const char *dir)
{
    return make_dir(dir).valid() ? 1 : 0;
}

archive_search find_archive(archive_lock lock, const char *work_name, std::string *path, host_dir *dir,
                            archive_stream *existing)
{
    if (existing)
        existing->reset();
    for (const path_entry &entry : run_list) {
        if (build_archive_path(entry, work_name, path, 0) < 0 || !archive_dir_may_follow(path->c_str()))
            return archive_search::kFailed;
        switch (open_existing(path->c_str(), lock == archive_lock::kHold, existing)) {
        case existing_archive::kOpened:
            return archive_search::kExists;
        case existing_archive::kUnopenable:
            diag_error(1, "Can't open existing %s", path->c_str());
            return archive_search::kFailed;
        case existing_archive::kInUse:
            diag_error(0, "Can't open existing %s: in use by another program", path->c_str());
            return archive_search::kFailed;
        case existing_archive::kIrregular:
            diag_error(0, "Can't open existing %s: not a regular file", path->c_str());
            return archive_search::kFailed;
        case existing_archive::kNone:
            break;
        }
    }
    // The reason the last place that has one was refused follows the
    // message.
    int why = 0;
    for (const path_entry &entry : run_list)
        switch (build_archive_path(entry, work_name, path, 1, dir)) {
        case 1:
            return archive_search::kCreatable;
        case -1:
            return archive_search::kFailed;
        default:
            if (errno != 0)
                why = errno;
        }
    errno = why;
    diag_error(1, "Can't find RCS directory for %s", work_name);
    return archive_search::kFailed;
}
