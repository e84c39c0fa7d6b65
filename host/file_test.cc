/*
 * Exercises the host layer against the real file system: name spelling, file status and modes,
 * temporary names, descriptor-relative calls, login names and the rule for following links. Tests
 * that touch files work in a scratch directory, and most of them compare what the service reports
 * with what a direct system call sees. Some change the working directory or TMPDIR, which belong
 * to the whole process, and put them back at their end. The ownership cases of the link rule need
 * root and are skipped otherwise.
 */
#include "host/file.h"
#include "host/link.h"
#include "host/login.h"
#include "host/path.h"
#include "host/temp.h"
#include "testing/files.h"
#include "testing/scratch_dir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Gives each test its own scratch directory. scratch_ must stay declared before dir_, because
// members are initialised in that order and dir_ takes its value from scratch_.
class FileTest : public ::testing::Test {
protected:
    std::string make(const char *leaf, mode_t mode = 0644)
    {
        std::string name = dir_ + "/" + leaf;
        // The mode applies to later opens, so even a 0444 file can be created through a write-only
        // descriptor. The umask may clear some of the bits asked for.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT, mode);
        EXPECT_GE(fd, 0);
        close(fd);
        return name;
    }
    rcs_testing::scratch_dir scratch_ {"filetest"};
    std::string dir_ = scratch_.path();
};

// A name that exists as written is used as written; only one that does
// not is taken in DOS spelling.  The host's own services take names as
// they are.
TEST(HostPath, NamesAreTakenLiterallyFirst)
{
    rcs_testing::scratch_dir dir;
    // The backslashes are part of one file name here. As that file exists, the name must come back
    // unchanged, although in DOS spelling it would lead elsewhere.
    const std::string literal = dir / "s.a\\..\\s.b";
    ASSERT_TRUE(rcs_testing::write_file(literal, "x"));
    EXPECT_EQ(host_name_as_given(literal), literal);
    EXPECT_EQ(host_name_as_given(dir / "sub\\s.c"), dir / "sub/s.c");
    EXPECT_EQ(host_name_as_given("plain/name"), "plain/name");
    // The conversion swaps one character for another, so the length stays the same and the
    // string's own buffer can be changed in place.
    std::string in_place = dir / "x\\y";
    host_take_as_given(in_place.data());
    EXPECT_EQ(in_place, dir / "x/y");
    EXPECT_EQ(host_dos_path("C:\\SRC\\rcs\\foo.c"), "C:/SRC/rcs/foo.c");
    EXPECT_EQ(host_path("a\\b"), "a\\b");
    EXPECT_EQ(host_path(nullptr), "");
    // The results are offsets: "dir/" is 4 characters long, the later backslash not counting as a
    // separator, while "C:\src\" is 7 characters long in DOS reading.
    EXPECT_EQ(host_final_component("dir/s.a\\b"), 4u);
    EXPECT_EQ(host_dos_final_component("C:\\src\\foo.c"), 7u);
    EXPECT_EQ(host_directory_of("dir/a\\b"), "dir");
}

TEST_F(FileTest, ExistenceAndAccess)
{
    std::string f = make("f", 0444);
    EXPECT_TRUE(host_exists(f.c_str()));
    EXPECT_FALSE(host_exists((dir_ + "/none").c_str()));
    EXPECT_TRUE(host_is_dir(dir_.c_str()));
    EXPECT_FALSE(host_is_dir(f.c_str()));
    EXPECT_EQ(host_access(f.c_str(), kHostReadOk), 0);
    // Root may write to a file without write bits, so the refusal can be tested only as another
    // user.
    if (geteuid() != 0) {
        EXPECT_EQ(host_access(f.c_str(), kHostWriteOk), -1);
    }
    EXPECT_EQ(host_access(dir_.c_str(), kHostWriteOk), 0);
    // A backslash is an ordinary character of the host's names.
    std::string dos = dir_ + "\\f";
    EXPECT_FALSE(host_exists(dos.c_str()));
}

TEST_F(FileTest, ModesNeverSetSpecialBits)
{
    std::string f = make("f");
    struct {
        mode_t given, expected;
    } cases[] = {
        {0440, 0440},
        {0444 | kHostModeArchive, 0444},
        {0644 | kHostModeSystem | kHostModeHidden, 0644},
        {07777, 0777},
        {01444, 0444},
    };
    // Changing the mode depends on owning the file, not on how it was opened, so one read-only
    // descriptor serves every case, even after the write bits are gone.
    int fd = open(f.c_str(), O_RDONLY);
    for (auto c : cases) {
        ASSERT_EQ(host_fchmod(fd, c.given), 0);
        struct stat st;
        ASSERT_EQ(host_fstat(fd, &st), 0);
        // The mask is 07777 rather than 0777 so that a sticky, setuid or setgid bit that slipped
        // through would show. For 07777 given, the result must be 0777.
        EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << c.given;
    }
    close(fd);
}

TEST_F(FileTest, DirectoriesRenameRemove)
{
    std::string sub = dir_ + "/rcs";
    EXPECT_EQ(host_mkdir(sub.c_str()), 0);
    EXPECT_TRUE(host_is_dir((dir_ + "/rcs").c_str()));
    EXPECT_EQ(host_mkdir(sub.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    std::string a = make("a"), b = make("b", 0444);
    // Renaming needs write permission on the directory, not on the file being replaced, so mode
    // 0444 on b does not stop it.
    EXPECT_EQ(host_rename(a.c_str(), b.c_str()), 0) << "replaces a read-only target";
    EXPECT_FALSE(host_exists(a.c_str()));
    EXPECT_EQ(host_remove(b.c_str()), 0);
    EXPECT_FALSE(host_exists(b.c_str()));
    EXPECT_EQ(host_remove(b.c_str()), -1);
    EXPECT_EQ(rmdir((dir_ + "/rcs").c_str()), 0);
}

TEST_F(FileTest, CurrentDirectory)
{
    std::string old = host_getcwd();
    ASSERT_FALSE(old.empty());
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    char real[4096];
    // The scratch path may itself contain links, while getcwd reports the resolved directory, so
    // the expected value is resolved too.
    ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
    EXPECT_EQ(host_getcwd(), real);
    // Later tests share this process, so the old working directory is restored.
    ASSERT_EQ(chdir(old.c_str()), 0);
}

TEST_F(FileTest, TemporaryNamesAreCreatedExclusively)
{
    // The five files are left in place, so each round must find a name not yet taken; a repeat
    // would make the set smaller than 5.
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        std::string name;
        int fd = host_temp_create("p1", dir_.c_str(), &name);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        close(fd);
        EXPECT_EQ(name.rfind(dir_ + "/p1", 0), 0u) << name;
        // Beyond the directory come a slash, the two characters of "p1" and eight more, 11 in all.
        EXPECT_EQ(name.size(), dir_.size() + 1 + 2 + 4 + 1 + 3) << name;
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u);
}

TEST_F(FileTest, TemporaryNamesPassOverExistingFiles)
{
    std::string first;
    ASSERT_EQ(host_temp_name("fmt", dir_.c_str(), &first), 0);
    // Plant the names that would come next; the service must not reuse them.
    std::string stem = first.substr(0, first.size() - 3);
    // make() adds the directory and the slash itself, so both are cut from the stem before each
    // ending is appended.
    for (const char *s : {"aab", "aac", "aad", "aae", "aaf", "aag", "aah"})
        make((stem.substr(dir_.size() + 1) + s).c_str());
    std::string next;
    // The directory is now given with a trailing slash, which must not lead to a double slash in
    // the name.
    ASSERT_EQ(host_temp_name("fmt", (dir_ + "/").c_str(), &next), 0);
    EXPECT_NE(next, first);
    EXPECT_EQ(next.find("//"), std::string::npos);
}

TEST_F(FileTest, TemporaryNamesLastALongRun)
{
    // More names than the three letters give, each removed after use.
    for (int i = 0; i < 26 * 26 * 26 + 10; ++i) {
        // The loop runs 17,586 times, 10 more than the 17,576 combinations of three letters.
        // Removing each file at once means that a name can come round again.
        std::string name;
        int fd = host_temp_create("p1", dir_.c_str(), &name);
        ASSERT_GE(fd, 0) << i;
        close(fd);
        ASSERT_EQ(unlink(name.c_str()), 0);
    }
}

TEST_F(FileTest, TemporaryDirectoryFromTmpdir)
{
    const char *saved = getenv("TMPDIR");
    // The value is copied because setenv may change or free the text that getenv pointed to.
    std::string keep = saved ? saved : "";
    setenv("TMPDIR", dir_.c_str(), 1);
    EXPECT_EQ(host_temp_dir(), dir_);
    std::string name;
    int fd = host_temp_create("p1", nullptr, &name);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(name.rfind(dir_ + "/", 0), 0u);
    // A TMPDIR that names no existing directory is passed over in favour of /tmp.
    setenv("TMPDIR", (dir_ + "/missing").c_str(), 1);
    EXPECT_EQ(host_temp_dir(), "/tmp");
    // A relative directory, even one that reads as an option, is made
    // absolute.
    std::string cwd = host_getcwd();
    ASSERT_EQ(mkdir((dir_ + "/-x").c_str(), 0700), 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("TMPDIR", "-x", 1);
    EXPECT_EQ(host_temp_dir(), host_getcwd() + "/-x");
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    // An unset variable is different from an empty one, so it is removed again rather than set to
    // "".
    if (saved)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(FileTest, TemporaryFileInMissingDirectoryFails)
{
    std::string name;
    EXPECT_EQ(host_temp_create("p1", (dir_ + "/missing").c_str(), &name), -1);
    EXPECT_EQ(errno, ENOENT);
}

// The descriptor-relative services work inside the directory given, never
// follow a link in the last component, and a stream that cannot be made
// leaves no descriptor open.
TEST_F(FileTest, DescriptorRelativeServices)
{
    int dir = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    make("target");
    // The link's text is relative, so it is resolved from the directory holding the link, whatever
    // the working directory is.
    ASSERT_EQ(symlink("target", (dir_ + "/link").c_str()), 0);
    struct stat st;
    ASSERT_EQ(host_lstat_at(dir, "link", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(host_lstat((dir_ + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Both sides are resolved, since the scratch directory may itself be reached through a link.
    EXPECT_EQ(host_realpath((dir_ + "/link").c_str()), host_realpath((dir_ + "/target").c_str()));
    EXPECT_EQ(host_realpath((dir_ + "/none").c_str()), "");

    EXPECT_EQ(host_mkdir_at(dir, "sub"), 0);
    EXPECT_EQ(host_access_dir(dir, kHostReadOk | kHostWriteOk), 0);
    EXPECT_TRUE(host_usable_dir(dir));
    EXPECT_FALSE(host_usable_dir(-1));
    EXPECT_EQ(host_rename_at(dir, "target", dir, "sub/moved"), 0);
    EXPECT_TRUE(host_exists((dir_ + "/sub/moved").c_str()));
    EXPECT_EQ(host_unlink_at(dir, "sub/moved"), 0);
    EXPECT_EQ(host_unlink_at(dir, "sub/moved"), -1);
    EXPECT_EQ(errno, ENOENT);

    int fd = open(make("plain").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // fdopen rejects a mode that does not begin with r, w or a, which forces the failure path.
    EXPECT_EQ(host_fdopen(fd, "not a mode"), nullptr);
    // EBADF from fcntl shows that host_fdopen closed the descriptor, so the test must not close it
    // again.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    close(dir);
}

TEST(HostLogin, NetworkClientsGiveNoName)
{
    EXPECT_EQ(host_novell_login_name(), "");
    EXPECT_EQ(host_pcnfs_login_name(), "");
    EXPECT_EQ(host_network_login_name("novell"), "");
    EXPECT_EQ(host_network_login_name("vines"), "");
    EXPECT_EQ(host_network_login_name(nullptr), "");
}

// A file (or directory) and a link to it, with the given owners.
std::string make_link(const std::string &dir, const std::string &leaf, bool directory, uid_t target_owner,
                      uid_t link_owner)
{
    // The link holds the full path of its target, which sits beside it under the same name plus
    // ".target".
    std::string target = dir + "/" + leaf + ".target", link = dir + "/" + leaf;
    if (directory)
        EXPECT_EQ(mkdir(target.c_str(), 0755), 0);
    else
        close(open(target.c_str(), O_WRONLY | O_CREAT, 0644));
    EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(lchown(target.c_str(), target_owner, target_owner), 0);
    // lchown changes the link itself; chown would follow it and change the target's owner instead.
    // The target gets its owner separately.
    EXPECT_EQ(lchown(link.c_str(), link_owner, link_owner), 0);
    return link;
}

constexpr uid_t kOther = 65534; // nobody

// A link is followed when the running user (or root) owns it, or when its
// owner owns the target too; plain names and missing names pass.
TEST_F(FileTest, LinkRule)
{
    const uid_t me = geteuid();
    struct {
        const char *leaf;
        uid_t target_owner, link_owner;
        bool followed;
    } cases[] = {
        {"mine", me, me, true},
        {"mine-to-theirs", kOther, me, true},
        {"theirs-to-theirs", kOther, kOther, true},
        {"theirs-to-mine", me, kOther, false},
    };
    // In the last case another user's link points to a file of the running user, which is the one
    // combination here that must be refused.
    for (const auto &c : cases) {
        if ((c.target_owner == kOther || c.link_owner == kOther) && me != 0) {
            std::printf("skipped \"%s\": making a file of another user needs root\n", c.leaf);
            continue;
        }
        for (bool directory : {false, true}) {
            // The "-dir" ending keeps the second pass from colliding with the file and link left
            // by the first.
            std::string link = make_link(dir_, c.leaf + std::string(directory ? "-dir" : ""), directory,
                                         c.target_owner, c.link_owner);
            EXPECT_EQ(host_may_follow(link.c_str()), c.followed) << link;
            bool refused = false;
            int fd = host_open_following(link.c_str(), O_RDONLY, &refused);
            EXPECT_EQ(fd >= 0, c.followed) << link;
            EXPECT_EQ(refused, !c.followed) << link;
            if (fd >= 0)
                close(fd);
            if (directory) {
                // Here the link is a directory on the way to the new file rather than the last
                // component, and the rule must hold there as well.
                fd = host_create_exclusive((link + "/new").c_str(), 0644, &refused);
                EXPECT_EQ(fd >= 0, c.followed) << link;
                EXPECT_EQ(refused, !c.followed) << link;
                if (fd < 0)
                    EXPECT_EQ(errno, EACCES) << link;
                else
                    close(fd);
            }
        }
    }
    EXPECT_TRUE(host_may_follow((dir_ + "/none").c_str()));
    EXPECT_TRUE(host_may_follow(dir_.c_str()));
}

// The new file is made exclusively: neither an existing file nor a link
// in its place (even a dangling one) is opened.
TEST_F(FileTest, CreateIsExclusive)
{
    bool refused = false;
    std::string name = dir_ + "/f";
    int fd = host_create_exclusive(name.c_str(), 0600, &refused);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(host_create_exclusive(name.c_str(), 0600, &refused), -1);
    EXPECT_EQ(errno, EEXIST);
    // The link points to a name that does not exist. An exclusive create fails on the link itself,
    // so EEXIST is expected, and it must not count as a refusal under the link rule.
    ASSERT_EQ(symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/dangling").c_str()), 0);
    EXPECT_EQ(host_create_exclusive((dir_ + "/dangling").c_str(), 0600, &refused), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(refused);
    // Nothing may have been created through the link at the place it points to.
    EXPECT_NE(access((dir_ + "/elsewhere").c_str(), F_OK), 0);
}

} // namespace
