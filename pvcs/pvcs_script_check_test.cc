/*
 * Runs edit scripts through script_check one byte at a time and compares both the verdict and the
 * fault text with a table. The shared helper does the feeding; one table holds line-based scripts
 * and the other byte-based ones. A script can fail while it is fed, or only at the finish, when
 * cut-off input and wrong totals show up.
 */
#include "pvcs/pvcs_script_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct outcome {
    bool good;
    std::string fault;
};

outcome check(bool binary, int64_t base_units, int64_t rev_units, int64_t rev_bytes,
              const std::string &script)
{
    // Sizes are counted in units: lines for a text script, bytes for a binary one. The byte size
    // of the revision is passed separately because a text's line count does not limit its length.
    script_check c(binary, base_units, rev_units, rev_bytes);
    // Going through unsigned char keeps bytes above 0x7F from turning negative. The first refused
    // byte ends the run, so finish() is called just for scripts that were taken whole.
    for (unsigned char b : script)
        if (!c.feed(b))
            return {false, c.fault()};
    bool good = c.finish();
    return {good, c.fault()};
}

TEST(ScriptCheck, TextScripts)
{
    // Serves two cases: a command line that does not end, and an added line whose count fits (1 +
    // 1 = 2 lines) while its bytes far exceed the 4 allowed.
    const std::string huge(5000, 'x');
    struct {
        const char *label;
        int64_t base, rev, rev_bytes;
        std::string script;
        const char *fault; // empty: accepted
    } cases[] = {
        {"empty for equal texts", 3, 3, 6, "", ""},
        {"delete and add", 2, 2, 4, "d2 1\na2 1\nc\n", ""},
        {"added last line without line feed", 1, 2, 3, "a1 1\nb", ""},
        {"add at the start", 1, 2, 4, "a0 1\nx\n", ""},
        {"two adds at one place", 1, 3, 6, "a1 1\nx\na1 1\ny\n", ""},
        {"garbage", 2, 2, 4, "hello\n", "a line that is no edit command"},
        {"context listing", 2, 2, 4, "1c1\n< a\n---\n> b\n", "a line that is no edit command"},
        {"no blank", 2, 2, 4, "d2\n", "a line that is no edit command"},
        {"trailing text", 2, 1, 2, "d2 1 x\n", "a line that is no edit command"},
        {"endless command line", 2, 2, 4, "d" + huge, "a line that is no edit command"},
        {"number too long", 2, 2, 4, "d1234567890123456789 1\n", "a line that is no edit command"},
        {"zero count", 2, 2, 4, "a1 0\n", "an edit command for nothing"},
        {"deletes out of order", 5, 3, 6, "d4 1\nd2 1\n", "edit commands out of order"},
        {"add before a delete's end", 5, 5, 10, "d2 2\na2 1\nx\n", "edit commands out of order"},
        {"delete past the base", 2, 0, 0, "d2 2\n", "a deletion past the end of the base"},
        {"delete of line 0", 2, 1, 2, "d0 1\n", "edit commands out of order"},
        {"add past the base", 2, 3, 6, "a3 1\nx\n", "an addition past the end of the base"},
        {"more lines than the revision", 1, 2, 4, "a1 3\nx\ny\nz\n", "more added than the revision holds"},
        {"a flood in one line", 1, 2, 4, "a1 1\n" + huge + "\n", "more added than the revision holds"},
        {"cut inside an addition", 1, 3, 6, "a1 2\nx\n", "a script cut short"},
        {"cut inside a command", 1, 1, 2, "d1", "a script cut short"},
        {"counts that do not match", 3, 3, 6, "d1 1\n", "counts that do not give the revision"},
    };
    for (const auto &c : cases) {
        outcome o = check(false, c.base, c.rev, c.rev_bytes, c.script);
        // An empty expected fault stands for acceptance, so an accepted script must also leave the
        // fault text empty.
        EXPECT_EQ(o.good, *c.fault == '\0') << c.label;
        EXPECT_EQ(o.fault, c.fault) << c.label;
    }
}

TEST(ScriptCheck, BinaryScripts)
{
    // The first script contains a NUL, so its length of 19 is given explicitly; its sizes work out
    // as 7 - 5 + 8 = 10.
    struct {
        const char *label;
        int64_t base, rev;
        std::string script;
        const char *fault;
    } cases[] = {
        {"delete and add with the closing line feed", 7, 10, std::string("d3 5\na7 8\nXc\0dexyz\n", 19), ""},
        {"added bytes ending in a line feed", 2, 4, "a2 2\nx\n", ""},
        {"added line feeds are bytes", 0, 3, "a0 3\n\n\n\n", ""},
        {"no closing line feed", 2, 3, "a2 1\nxd1 1\n", "added bytes without their closing line feed"},
        {"more bytes than the revision", 2, 1, "a2 2\nxy\n", "more added than the revision holds"},
        {"cut before the closing line feed", 2, 3, "a2 1\nx", "a script cut short"},
        {"counts that do not match", 4, 4, "d1 1\n", "counts that do not give the revision"},
    };
    for (const auto &c : cases) {
        // A unit is a byte here, so the revision's size serves as both unit count and byte count.
        outcome o = check(true, c.base, c.rev, c.rev, c.script);
        EXPECT_EQ(o.good, *c.fault == '\0') << c.label;
        EXPECT_EQ(o.fault, c.fault) << c.label;
    }
}

} // namespace
