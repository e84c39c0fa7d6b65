#include "host/place.h"
#include "host/walk.h"
#include "testing/files.h"
#include "testing/scratch_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using rcs_testing::file_exists;
using rcs_testing::read_file;

// The file gets its name only when whole, never over a file that appeared
// there meanwhile, and never when its temporary name was swapped; what
// stands under the temporary name then is not removed either.
TEST(HostPlaceTest, PutInPlaceOnlyWholeAndExclusively)
{
    rcs_testing::scratch_dir dir;
    bool refused = false;
    host_dir d = host_walk_dir(dir.path().c_str(), &refused);
    ASSERT_TRUE(d.valid());
    struct {
        const char *what;
        const char *meanwhile; // what another program does while the file is written
        int error; // of commit, 0 for success
    } cases[] = {
        {"nothing in the way", "", 0},
        {"final name taken", "final", EEXIST},
        {"temporary name swapped", "swap", ESTALE},
    };
    for (const auto &c : cases) {
        host_place place;
        int fd = place.create(d, "a,v");
        ASSERT_GE(fd, 0) << c.what;
        EXPECT_EQ(rcs_testing::file_mode(dir / "a,v.partial"), 0200u) << c.what;
        ASSERT_EQ(write(fd, "whole\n", 6), 6);
        close(fd);
        std::string meanwhile = c.meanwhile;
        if (meanwhile == "final") {
            ASSERT_TRUE(rcs_testing::write_file(dir / "a,v", "theirs\n"));
        }
        if (meanwhile == "swap") {
            ASSERT_EQ(rename((dir / "a,v.partial").c_str(), (dir / "moved").c_str()), 0);
            ASSERT_TRUE(rcs_testing::write_file(dir / "a,v.partial", "theirs\n"));
        }
        int r = place.commit(0444);
        EXPECT_EQ(r == 0 ? 0 : errno, c.error) << c.what;
        place.discard();
        if (c.error == 0) {
            EXPECT_EQ(read_file(dir / "a,v"), "whole\n") << c.what;
            EXPECT_EQ(rcs_testing::file_mode(dir / "a,v"), 0444u) << c.what;
            EXPECT_FALSE(file_exists(dir / "a,v.partial")) << c.what;
        } else if (c.error == EEXIST) {
            EXPECT_EQ(read_file(dir / "a,v"), "theirs\n") << c.what;
            EXPECT_FALSE(file_exists(dir / "a,v.partial")) << c.what;
        } else {
            EXPECT_FALSE(file_exists(dir / "a,v")) << c.what;
            EXPECT_EQ(read_file(dir / "a,v.partial"), "theirs\n") << c.what;
        }
        for (const char *name : {"a,v", "a,v.partial", "moved"})
            unlink((dir / name).c_str());
    }
}

// A class of users that may not read the source gets no access at all.
TEST(HostPlaceTest, SourceLimit)
{
    EXPECT_EQ(host_source_limit(0644), 0777u);
    EXPECT_EQ(host_source_limit(0600), 0700u);
    EXPECT_EQ(host_source_limit(0640), 0770u);
    EXPECT_EQ(host_source_limit(0200), 0u);
    EXPECT_EQ(host_partial_name(std::string(300, 'x')).size(), 255u);
}

} // namespace
