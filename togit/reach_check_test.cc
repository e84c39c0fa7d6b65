// What a history expects in git against what git's branches hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "togit/reach_check.h"

namespace {

std::string record(const std::string &author, long long time, const std::string &key)
{
    return author + "\1" + std::to_string(time) + "\1" + key;
}

// With a window of 300, a key that is found but has no near stamp gives missing false; a key not
// found gives missing true, whatever the author and time.
TEST(ReachCheck, BlobBranchPathAuthorAndTimeWithinTheWindow)
{
    // The "* master" at 9000 has no blob record beside it, so only the search by branch can find
    // it.
    const std::vector<std::string> reached = {
        record("ann", 1000, "b1 master a.c"),     record("ann", 1000, "* master"),
        record("bob", 5000, "b2 sccs_1_2_1 a.c"), record("bob", 5000, "* sccs_1_2_1"),
        record("ann", 9000, "* master"), // wrote nothing: a revision with its predecessor's text
    };
    // 1300 is exactly 300 away and passes; 1301 fails, being also 7699 from the commit at 9000.
    // 9100 passes through that commit, 100 away.
    const struct {
        const char *label;
        std::string expected;
        bool fault, missing;
    } cases[] = {
        {"the commit that wrote it", record("ann", 1000, "b1 master a.c"), false, false},
        {"within the window", record("ann", 1300, "b1 master a.c"), false, false},
        {"past the window", record("ann", 1301, "b1 master a.c"), true, false},
        {"another author", record("bob", 1000, "b1 master a.c"), true, false},
        {"a commit of the branch that wrote nothing", record("ann", 9100, "b1 master a.c"), false, false},
        {"on another branch", record("bob", 5000, "b2 master a.c"), true, true},
        {"at another path", record("ann", 1000, "b1 master b.c"), true, true},
        {"another text", record("ann", 1000, "b9 master a.c"), true, true},
        {"no record", "b1 master a.c", true, true},
    };
    for (const auto &c : cases) {
        std::vector<reach_fault> faults = check_reached({c.expected}, reached, 300);
        // One expected record gives at most one fault; stopping here also keeps faults[0] from
        // being read in an empty list.
        ASSERT_EQ(faults.size(), c.fault ? 1u : 0u) << c.label;
        if (c.fault) {
            EXPECT_EQ(faults[0].missing, c.missing) << c.label;
        }
    }
}

} // namespace
