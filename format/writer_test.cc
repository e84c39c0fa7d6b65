// The writers' bytes, in each layout the converters give them: tolmach's,
// birrow's and the rcscompat form.
#include "format/writer.h"
#include "format/testing/written.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

using format_testing::written;

// Compares the whole admin section for each record, so the order of entries, the padding and the
// closing empty line all count. Together the rows show the branch entry empty, left out and with a
// value, and the expand and format entries both present and absent.
TEST(RcsWriter, AdminSectionInEachLayout)
{
    // No layout is set: the defaults of rcs_layout equal kRcsPlainLayout, so an empty branch entry
    // is expected, and binary shows as a format entry.
    rcs_admin tolmach;
    tolmach.head = "1.3";
    tolmach.access = "alice bob";
    tolmach.strict = true;
    tolmach.comment = " * ";
    tolmach.binary = true;

    rcs_admin birrow;
    birrow.head = "1.2";
    birrow.symbols = {{"REL1", "1.2"}, {"BETA", "1.1"}};
    birrow.locks = {{"alice", "1.2"}};
    birrow.comment = "@ ";

    rcs_admin compat;
    compat.layout = kRcsTolmachCompatLayout;
    compat.head = "1.2";
    compat.symbols = {{"sccs_1_1_1", "1.1.0.1"}};
    compat.comment = "# ";

    // Differs from compat in two fields only: the branch value brings the branch line back
    // although the layout drops an empty one, and binary turns @o@ into @b@.
    rcs_admin compat_binary = compat;
    compat_binary.branch = "1.1.1";
    compat_binary.binary = true;

    // Also binary, but this layout has no expand entry, so the format entry appears instead.
    rcs_admin birrow_compat = compat;
    birrow_compat.layout = kRcsBirrowCompatLayout;
    birrow_compat.binary = true;

    struct {
        const char *layout;
        // A reference, so the records above must live until the loop below has run.
        const rcs_admin &admin;
        const char *expected;
    } cases[] = {
        {"tolmach", tolmach,
         "head     1.3;\nbranch   ;\naccess   alice bob;\nsymbols  ;\nlocks    ; strict;\n"
         "comment  @ * @;\nformat   binary;\n\n"},
        {"birrow", birrow,
         "head     1.2;\nbranch   ;\naccess   ;\nsymbols  REL1:1.2 BETA:1.1;\nlocks    alice:1.2;\n"
         "comment  @@@ @;\n\n"},
        {"rcscompat", compat,
         "head     1.2;\naccess   ;\nsymbols  sccs_1_1_1:1.1.0.1;\nlocks    ;\ncomment  @# @;\n"
         "expand   @o@;\n\n"},
        {"rcscompat, binary", compat_binary,
         "head     1.2;\nbranch   1.1.1;\naccess   ;\nsymbols  sccs_1_1_1:1.1.0.1;\nlocks    ;\n"
         "comment  @# @;\nexpand   @b@;\n\n"},
        {"birrow, rcscompat", birrow_compat,
         "head     1.2;\naccess   ;\nsymbols  sccs_1_1_1:1.1.0.1;\nlocks    ;\ncomment  @# @;\n"
         "format   binary;\n\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written([&](std::FILE *f) { return rcs_write_admin(f, c.admin); }), c.expected) << c.layout;
}

TEST(RcsWriter, NodesDescriptionAndDeltatexts)
{
    // The first node has branches and an empty next, the second no branches and a next, so both
    // entries are seen with and without a value.
    EXPECT_EQ(written([](std::FILE *f) {
                  return rcs_write_delta_node(
                             f, {"1.2", "93.05.17.10.20.30", "alice", {"1.2.1.1", "1.2.2.1"}, ""}) |
                      rcs_write_delta_node(f, {"1.1", "2026.01.02.03.04.05", "bob", {}, "1.0"});
              }),
              "\n1.2\ndate     93.05.17.10.20.30;  author alice;  state Exp;\nbranches 1.2.1.1 1.2.2.1;\n"
              "next     ;\n"
              "\n1.1\ndate     2026.01.02.03.04.05;  author bob;  state Exp;\nbranches ;\nnext     1.0;\n");
    EXPECT_EQ(written([](std::FILE *f) { return rcs_write_description(f, "a @ b\n"); }),
              "\n\ndesc\n@a @@ b\n@\n");
    // Nothing is written between begin and end, so the text is the empty string "@@"; the at sign
    // in the log is doubled and its last empty line is kept.
    EXPECT_EQ(written([](std::FILE *f) {
                  return rcs_begin_deltatext(f, "1.2", "MR numbers:\nx@y\n\n") | rcs_end_deltatext(f);
              }),
              "\n\n1.2\nlog\n@MR numbers:\nx@@y\n\n@\ntext\n@@\n");
}

TEST(RcsWriter, WriteErrorsAreReported)
{
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so the failed write sets the error indicator before rcs_write_admin returns.
    std::setvbuf(full, nullptr, _IONBF, 0);
    rcs_admin admin;
    EXPECT_EQ(rcs_write_admin(full, admin), -1);
    // The indicator is still set from the admin section, so this call returns -1 whatever its own
    // writes do.
    EXPECT_EQ(rcs_write_description(full, "x"), -1);
    std::fclose(full);
}

} // namespace
