// Hand-written SCCS files for the edge cases: the archive is compared byte
// for byte with the expected layout, and every revision with what the SCCS
// tools make of the same file.
#include <gtest/gtest.h>

#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

struct fixture_case {
    const char *sfile; // in testdata/
    const char *working; // working-file name, also the expected file's stem
};

const fixture_case kFixtures[] = {
    {"s.oo.c", "oo.c"}, // blocks closed out of order, trunk and branch deletes across them
    {"s.at.c", "at.c"}, // at signs in text, MR and comment lines and the description
    {"s.nolog", "nolog"}, // no checksum line, no comment lines, no user list, no flags
};

class TolmachFixture : public testing::TestWithParam<fixture_case> { };

TEST_P(TolmachFixture, ArchiveByteForByteAndRevisionsAsSccsGivesThem)
{
    NEEDS_CSSC_AND_RCS();
    const fixture_case &f = GetParam();
    scratch_dir dir;
    std::string sccs = read_file(std::string(TESTDATA_DIR) + "/" + f.sfile);
    write_file(dir / f.sfile, sccs);
    run_result t = run_tolmach(dir.path(), {"-v", "-O", f.sfile});
    ASSERT_EQ(t.status, 0) << t.err;
    std::string archive = read_file(dir / (std::string("rcs/") + f.working));
    EXPECT_EQ(archive, read_file(std::string(TESTDATA_DIR) + "/" + f.working + ".expected"));

    // The SCCS tools want a checksum line with the right sum and a user
    // list, even an empty one.
    if (sccs.find("\001u\n") == std::string::npos)
        sccs.insert(sccs.find("\001t\n"), "\001u\n\001U\n");
    if (sccs.rfind("\001h", 0) != 0)
        sccs.insert(0, "\001h00000\n");
    write_file(dir / f.sfile, sccs);
    ASSERT_EQ(run_program({cssc("admin"), "-z", f.sfile}, in_dir(dir.path())).status, 0);
    expect_same_revisions(dir, f.sfile, archive, t.err);
}

INSTANTIATE_TEST_SUITE_P(Edges, TolmachFixture, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<fixture_case> &info) {
                             std::string name = info.param.working;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
