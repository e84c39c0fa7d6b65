// Hand-written SCCS files for the edge cases: the archive is compared byte
// for byte with the expected layout, and every revision with what the SCCS
// tools make of the same file.
#include <gtest/gtest.h>

#include "sccs/test_tools.h"

namespace {

struct fixture_case {
    const char *sfile;      // in testdata/
    const char *working;    // working-file name, also the expected file's stem
};

const fixture_case FIXTURES[] = {
    {"s.oo.c", "oo.c"},     // blocks closed out of order, trunk and branch deletes across them
    {"s.at.c", "at.c"},     // at signs in text, MR and comment lines and the description
    {"s.nolog", "nolog"},   // no checksum line, no comment lines, no user list, no flags
};

class TolmachFixture : public testing::TestWithParam<fixture_case> {};

TEST_P(TolmachFixture, ArchiveByteForByteAndRevisionsAsSccsGivesThem)
{
    NEEDS_CSSC_AND_RCS();
    const fixture_case &f = GetParam();
    tt::scratch_dir dir;
    std::string sccs = tt::read_file(std::string(TESTDATA_DIR) + "/" + f.sfile);
    tt::write_file(dir / f.sfile, sccs);
    tt::run_result t = tt::run_tolmach(dir.path, std::string("-v -O ") + f.sfile);
    ASSERT_EQ(t.status, 0) << t.err;
    std::string archive = tt::read_file(dir / (std::string("rcs/") + f.working));
    EXPECT_EQ(archive, tt::read_file(std::string(TESTDATA_DIR) + "/" + f.working + ".expected"));

    // The SCCS tools want a checksum line with the right sum and a user
    // list, even an empty one.
    if (sccs.find("\001u\n") == std::string::npos)
        sccs.insert(sccs.find("\001t\n"), "\001u\n\001U\n");
    if (sccs.rfind("\001h", 0) != 0)
        sccs.insert(0, "\001h00000\n");
    tt::write_file(dir / f.sfile, sccs);
    ASSERT_EQ(tt::run(dir.path, tt::cssc("admin") + " -z " + f.sfile).status, 0);
    tt::expect_same_revisions(dir, f.sfile, archive, t.err);
}

INSTANTIATE_TEST_SUITE_P(Edges, TolmachFixture, testing::ValuesIn(FIXTURES),
                         [](const testing::TestParamInfo<fixture_case> &info) {
                             std::string name = info.param.working;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
