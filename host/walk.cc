#include "host/walk.h"

#include "host/file.h"
#include "host/link.h"
#include "host/path.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel follows in one name.
constexpr int kMaxLinks = 40;
constexpr int kProbe = O_PATH | O_NOFOLLOW | O_CLOEXEC;
constexpr int kCreateOnly = O_CREAT | O_EXCL;

struct walk_step {
    std::string name;
    bool may_leave = true; // may be walked outside the tree
    std::vector<uid_t> owners; // what it leads to must belong to each
};

using walk_steps = std::deque<walk_step>;

walk_steps split(const std::string &path, bool may_leave)
{
    walk_steps steps;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            steps.push_back({path.substr(start, end - start), may_leave, {}});
        start = end + 1;
    }
    // A trailing slash asks for the directory itself.
    if (path.size() > 1 && path.back() == '/')
        steps.push_back({".", may_leave, {}});
    return steps;
}

bool on_proc(int fd)
{
    struct statfs fs;
    return fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The text of the link open (O_PATH) on fd; empty with errno on failure.
std::string link_text(int fd)
{
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlinkat(fd, "", buf.data(), buf.size());
        if (n < 0)
            return "";
        if (std::size_t(n) < buf.size())
            return std::string(buf.data(), std::size_t(n));
        buf.resize(buf.size() * 2);
    }
}

int close_keeping_errno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
}

int kind_error(const struct stat &st, host_want want)
{
    if (want == host_want::kRegular && !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (want == host_want::kDirectory && !S_ISDIR(st.st_mode))
        return ENOTDIR;
    return 0;
}

// One walk: the directory reached so far and the steps still to take.
class walk_state {
public:
    walk_state(host_dir start, bool *refused) : at_(std::move(start)), refused_(refused)
    {
        *refused_ = false;
    }

    // Walks every step but the last into directories; false with errno.
    bool walk_to_last(walk_steps &steps)
    {
        while (steps.size() > 1) {
            walk_step step = std::move(steps.front());
            steps.pop_front();
            if (!enter(step, steps))
                return false;
        }
        return true;
    }

    // Walks every step into directories: the result is at().
    bool walk_all(walk_steps &steps)
    {
        while (!steps.empty()) {
            walk_step step = std::move(steps.front());
            steps.pop_front();
            if (!enter(step, steps))
                return false;
        }
        return true;
    }

    // Walks to the final object and opens it.
    int open(walk_steps steps, int flags, host_want want, mode_t mode)
    {
        for (;;) {
            if (!walk_to_last(steps))
                return -1;
            if (steps.empty())
                return open_here(flags, want);
            walk_step last = std::move(steps.front());
            steps.pop_front();
            int fd = -1;
            if (finish(last, flags, want, mode, steps, &fd))
                return fd;
            // The last component was a link: its target follows.
        }
    }

    // Starts the walk at the root for an absolute name.
    bool start_at_root()
    {
        int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0)
            return fd < 0 ? false : close_keeping_errno(fd) == 0;
        move_to(fd, st, false, 0);
        return true;
    }

    host_dir take() { return std::move(at_); }

private:
    bool refuse(const char *why)
    {
        *refused_ = true;
        host_note_refusal(why);
        errno = EACCES;
        return false;
    }

    // The current directory's identity is looked up once a walk is outside
    // the tree, where it tells when the walk comes back in.
    bool is_tree(const struct stat &st)
    {
        if (!tree_known_) {
            have_tree_ = stat(".", &tree_) == 0;
            tree_known_ = true;
        }
        return have_tree_ && host_same_file(st, tree_);
    }

    void move_to(int fd, const struct stat &st, bool in_tree, int depth)
    {
        if (!in_tree && is_tree(st)) {
            in_tree = true;
            depth = 0;
        }
        at_ = host_dir(fd, in_tree, in_tree ? depth : 0);
    }

    bool owners_match(const struct stat &st, const walk_step &step)
    {
        for (uid_t owner : step.owners)
            if (st.st_uid != owner)
                return refuse(kHostLinkRefused);
        return true;
    }

    // Moves up one level; ".." past the top of the tree leaves it.
    bool up(const walk_step &step)
    {
        bool in_tree = at_.in_tree();
        int depth = at_.depth();
        if (in_tree && depth == 0) {
            if (!step.may_leave)
                return refuse(kHostLinkLeaves);
            in_tree = false;
        } else if (in_tree) {
            --depth;
        }
        int fd = openat(at_.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0)
            return fd < 0 ? false : close_keeping_errno(fd) == 0;
        move_to(fd, st, in_tree, depth);
        return owners_match(st, step);
    }

    // Moves into the directory the step names, or queues a link's target.
    bool enter(const walk_step &step, walk_steps &steps)
    {
        if (step.name == ".") {
            struct stat st;
            return fstat(at_.fd(), &st) == 0 && owners_match(st, step);
        }
        if (step.name == "..")
            return up(step);
        if (!at_.in_tree() && !step.may_leave)
            return refuse(kHostLinkLeaves);
        // Most components are plain directories: one call opens one, and a
        // link or anything else fails it (ENOTDIR) and is looked at below.
        int fd = openat(at_.fd(), step.name.c_str(), kProbe | O_DIRECTORY);
        struct stat st;
        if (fd >= 0 && at_.in_tree() && step.owners.empty()) {
            at_ = host_dir(fd, true, at_.depth() + 1);
            return true;
        }
        if (fd < 0 && errno == ENOTDIR)
            fd = openat(at_.fd(), step.name.c_str(), kProbe);
        if (fd < 0 || fstat(fd, &st) != 0)
            return fd < 0 ? false : close_keeping_errno(fd) == 0;
        if (S_ISLNK(st.st_mode)) {
            bool ok = follow(fd, st, step, steps, true);
            close(fd);
            return ok;
        }
        if (!S_ISDIR(st.st_mode)) {
            close(fd);
            errno = ENOTDIR;
            return false;
        }
        move_to(fd, st, at_.in_tree(), at_.depth() + 1);
        return owners_match(st, step);
    }

    // Applies the rule to the link open on fd (status st) and queues its
    // target in front of the steps left.  A link of the system's process
    // file system names no path; the kernel follows it (see follow_proc).
    bool follow(int fd, const struct stat &st, const walk_step &step, walk_steps &steps, bool into_directory)
    {
        if (++links_ > kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        const uid_t me = geteuid();
        bool trusted = st.st_uid == me || st.st_uid == 0;
        if (on_proc(fd))
            return trusted ? follow_proc(step, into_directory) : refuse(kHostLinkRefused);
        std::string target = link_text(fd);
        if (target.empty()) {
            if (errno == 0)
                errno = ENOENT;
            return false;
        }
        bool may_leave = at_.in_tree() ? st.st_uid == me && me != 0 : step.may_leave;
        walk_steps parts = split(target, may_leave);
        if (parts.empty())
            parts.push_back({".", may_leave, {}});
        parts.back().owners = step.owners;
        if (!trusted)
            parts.back().owners.push_back(st.st_uid);
        if (target[0] == '/') {
            if (!start_at_root())
                return false;
            if (!at_.in_tree() && !may_leave)
                return refuse(kHostLinkLeaves);
        }
        steps.insert(steps.begin(), parts.begin(), parts.end());
        return true;
    }

    // A link of the process file system (/proc/self/fd/0 behind
    // /dev/stdin): the kernel follows it, into a directory or, as the last
    // component, to the final object (its step kept in proc_step_).
    bool follow_proc(const walk_step &step, bool into_directory)
    {
        if (!into_directory) {
            proc_step_ = step;
            return true;
        }
        int fd = openat(at_.fd(), step.name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0)
            return fd < 0 ? false : close_keeping_errno(fd) == 0;
        move_to(fd, st, false, 0);
        // A link that the rule followed only to what its owner owns may not
        // reach further through the kernel's links than by its own path.
        return owners_match(st, step);
    }

    // Opens the directory reached itself.
    int open_here(int flags, host_want want)
    {
        struct stat st;
        if (fstat(at_.fd(), &st) != 0)
            return -1;
        if (int err = kind_error(st, want)) {
            errno = err;
            return -1;
        }
        if (flags & O_PATH)
            return fcntl(at_.fd(), F_DUPFD_CLOEXEC, 0);
        return openat(at_.fd(), ".", (flags & ~(kCreateOnly | O_NOFOLLOW)) | O_CLOEXEC);
    }

    // Opens the object on the probe descriptor fd (status st) with flags:
    // through the process file system, which opens that very file; where
    // that is not mounted, by name again, checked to be the same file.
    int reopen(int fd, const struct stat &st, const std::string &name, int flags)
    {
        flags = (flags & ~(kCreateOnly | O_NOFOLLOW)) | O_CLOEXEC;
        if (flags & O_PATH)
            return fcntl(fd, F_DUPFD_CLOEXEC, 0);
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        int opened = ::open(self.c_str(), flags);
        if (opened >= 0 || errno != ENOENT)
            return opened;
        opened = openat(at_.fd(), name.c_str(), flags | O_NOFOLLOW);
        struct stat now;
        if (opened >= 0 && (fstat(opened, &now) != 0 || !host_same_file(now, st))) {
            close(opened);
            refuse(kHostLinkRefused);
            return -1;
        }
        return opened;
    }

    // The last step.  True when it ended the walk (*fd the result, or -1
    // with errno); false when it was a link whose target was queued.
    bool finish(const walk_step &step, int flags, host_want want, mode_t mode, walk_steps &steps, int *fd)
    {
        *fd = -1;
        if (step.name == "." || step.name == "..") {
            if ((step.name == ".." ? up(step) : enter(step, steps)))
                *fd = open_here(flags, want);
            return true;
        }
        if (!at_.in_tree() && !step.may_leave) {
            refuse(kHostLinkLeaves);
            return true;
        }
        for (int tries = 0; tries < kMaxLinks; ++tries) {
            int probe = openat(at_.fd(), step.name.c_str(), kProbe);
            if (probe < 0) {
                if (errno != ENOENT || !(flags & O_CREAT) || no_create_)
                    return true;
                *fd = openat(at_.fd(), step.name.c_str(), flags | kCreateOnly | O_NOFOLLOW | O_CLOEXEC, mode);
                if (*fd >= 0 || errno != EEXIST || (flags & O_EXCL))
                    return true;
                continue; // made meanwhile: look again
            }
            struct stat st;
            if (fstat(probe, &st) != 0) {
                close_keeping_errno(probe);
                return true;
            }
            if ((flags & kCreateOnly) == kCreateOnly) {
                close(probe);
                errno = EEXIST;
                return true;
            }
            if (S_ISLNK(st.st_mode)) {
                bool queued = follow(probe, st, step, steps, false);
                close(probe);
                if (!queued)
                    return true;
                // Nothing is created through a link: its target must exist.
                no_create_ = true;
                return proc_step_.name.empty() ? false : finish_proc(flags, want, fd);
            }
            if (int err = kind_error(st, want)) {
                close(probe);
                errno = err;
                return true;
            }
            if (!owners_match(st, step)) {
                close(probe);
                return true;
            }
            *fd = reopen(probe, st, step.name, flags);
            close_keeping_errno(probe);
            return true;
        }
        errno = ELOOP;
        return true;
    }

    bool finish_proc(int flags, host_want want, int *fd)
    {
        *fd = openat(at_.fd(), proc_step_.name.c_str(), (flags & ~kCreateOnly) | O_CLOEXEC | O_NONBLOCK);
        struct stat st;
        if (*fd >= 0 && fstat(*fd, &st) == 0) {
            if (int err = kind_error(st, want)) {
                close(*fd);
                *fd = -1;
                errno = err;
            } else if (!owners_match(st, proc_step_)) {
                close(*fd);
                *fd = -1;
            } else if (!(flags & O_NONBLOCK)) {
                fcntl(*fd, F_SETFL, fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
            }
        }
        return true;
    }

    host_dir at_;
    bool *refused_;
    struct stat tree_ = {};
    bool have_tree_ = false;
    bool tree_known_ = false;
    int links_ = 0;
    bool no_create_ = false;
    walk_step proc_step_; // the last step, when the kernel follows its link
};

host_dir current_dir()
{
    int fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return host_dir(fd, true, 0);
}

// A walk of name from the directory it starts in: the root for an
// absolute name, else dir (the current directory when null).
bool begin(walk_state &walk, const std::string &path, walk_steps *steps)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    *steps = split(path, true);
    return path[0] != '/' || walk.start_at_root();
}

host_dir start_of(const host_dir *dir)
{
    return dir ? dir->duplicate() : current_dir();
}

bool bad_start(const host_dir &start)
{
    return !start.valid();
}

int open_from(const host_dir *dir, const std::string &path, int flags, host_want want, bool *refused,
              mode_t mode)
{
    *refused = false;
    host_dir start = start_of(dir);
    if (bad_start(start))
        return -1;
    walk_state walk(std::move(start), refused);
    walk_steps steps;
    if (!begin(walk, path, &steps))
        return -1;
    return walk.open(std::move(steps), flags, want, mode);
}

host_dir dir_from(const host_dir *dir, const std::string &path, bool *refused)
{
    *refused = false;
    host_dir start = start_of(dir);
    if (bad_start(start))
        return host_dir();
    walk_state walk(std::move(start), refused);
    walk_steps steps;
    if (!begin(walk, path, &steps) || !walk.walk_all(steps))
        return host_dir();
    return walk.take();
}

} // namespace

host_dir::~host_dir()
{
    if (fd_ >= 0)
        close(fd_);
}

host_dir::host_dir(host_dir &&other) noexcept : fd_(other.fd_), in_tree_(other.in_tree_), depth_(other.depth_)
{
    other.fd_ = -1;
}

host_dir &host_dir::operator=(host_dir &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.fd_;
        in_tree_ = other.in_tree_;
        depth_ = other.depth_;
        other.fd_ = -1;
    }
    return *this;
}

host_dir host_dir::duplicate() const
{
    return host_dir(fd_ < 0 ? -1 : fcntl(fd_, F_DUPFD_CLOEXEC, 0), in_tree_, depth_);
}

int host_walk_open(const char *name, int flags, host_want want, bool *refused, mode_t mode)
{
    return open_from(nullptr, host_path(name), flags, want, refused, mode);
}

int host_walk_open_in(const host_dir &dir, const std::string &name, int flags, host_want want, bool *refused,
                      mode_t mode)
{
    return open_from(&dir, name, flags, want, refused, mode);
}

host_dir host_walk_dir(const char *name, bool *refused)
{
    return dir_from(nullptr, host_path(name), refused);
}

host_dir host_walk_dir_in(const host_dir &dir, const std::string &name, bool *refused)
{
    return dir_from(&dir, name, refused);
}

host_dir host_walk_parent(const char *name, std::string *base, bool *refused)
{
    *refused = false;
    std::string path = host_path(name);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::size_t sep = path.find_last_of('/');
    *base = sep == std::string::npos ? path : path.substr(sep + 1);
    if (base->empty() || *base == "." || *base == "..") {
        errno = path.empty() ? ENOENT : EISDIR;
        return host_dir();
    }
    if (sep == std::string::npos)
        return dir_from(nullptr, ".", refused);
    return dir_from(nullptr, sep == 0 ? "/" : path.substr(0, sep), refused);
}

bool host_walk_allowed(const char *name)
{
    bool refused = false;
    int fd = host_walk_open(name, O_PATH, host_want::kAny, &refused);
    if (fd >= 0)
        close(fd);
    return !refused;
}
