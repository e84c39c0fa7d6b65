/*
 * Checks branch numbers and symbol names through the public functions, against literal expected
 * values. The number cases run from one table. The name cases share a single branch_names object,
 * so each claim depends on the reservations and claims made before it.
 */
#include "common/branchtag.h"

#include <gtest/gtest.h>

namespace {

TEST(BranchTag, NumberInBranchTagForm)
{
    struct {
        const char *branch, *tag;
    } cases[] = {
        {"1.2.1", "1.2.0.1"},
        {"1.10.2", "1.10.0.2"},
        {"1.2.1.1.1", "1.2.1.1.0.1"},
        {"1.1.2", "1.1.0.2"},
        {"2.1.1", "2.1.0.1"},
        {"1.1.1.1.1", "1.1.1.1.0.1"},
        {"1.11.1", "1.11.0.1"},
        {"11.1.1", "11.1.0.1"},
        // Vendor branches of CVS keep their plain number.
        {"1.1.1", "1.1.1"},
        {"1.1.3", "1.1.3"},
        {"1.1.11", "1.1.11"},
        {"1.1.10", "1.1.0.10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(branch_tag_number(c.branch), c.tag) << c.branch;
}

TEST(BranchTag, NamesFromNumbersNeverTakenTwice)
{
    EXPECT_EQ(dotted_name("sccs", "1.10.2"), "sccs_1_10_2");
    EXPECT_EQ(dotted_name("pvcs", "1.0.3"), "pvcs_1_0_3");
    branch_names names;
    names.reserve("sccs_1_2_1");
    // With only the "-2" form reserved, the first claim of "sccs_1_3_1" gets the plain name and
    // the second skips to "-3".
    names.reserve("sccs_1_3_1-2");
    EXPECT_EQ(names.claim("sccs_1_2_1"), "sccs_1_2_1-2") << "a label has the name";
    EXPECT_EQ(names.claim("sccs_1_2_1"), "sccs_1_2_1-3");
    EXPECT_EQ(names.claim("sccs_1_3_1"), "sccs_1_3_1");
    EXPECT_EQ(names.claim("sccs_1_3_1"), "sccs_1_3_1-3");
    EXPECT_EQ(names.claim("sccs_1_4_1"), "sccs_1_4_1");
}

} // namespace
