// The times of a fast-import stream moved, and nothing else.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "togit/stream_shift.h"

namespace {

// What one run left behind: out keeps the partial output of a refused stream, and err stays empty
// on success.
struct shifted {
    bool ok;
    std::string out, err;
};

shifted shift(const std::string &in, std::int64_t seconds)
{
    std::istringstream i(in);
    std::ostringstream o;
    shifted s;
    s.ok = shift_stream(i, o, seconds, s.err);
    s.out = o.str();
    return s;
}

TEST(StreamShift, TimesMoveAndDataPassesByItsCount)
{
    // The commit message and the file hold lines that read like commands.
    const std::string message = "committer x <y> 5 +0000\ndata 3\n";
    // The explicit length keeps the NUL inside the text, where a plain C string would end; 24 also
    // takes in the literal's own closing NUL.
    const std::string file = std::string("tagger a <b> 7 +0000\n\0\n", 24);
    const std::string in = "blob\nmark :1\ndata " + std::to_string(file.size()) + "\n" + file +
        "\ncommit refs/heads/master\nmark :2\nauthor Ann <ann> 1000000 -0500\n"
        "committer ann <ann> 1000000 +0000\ndata " +
        std::to_string(message.size()) + "\n" + message +
        "M 100644 :1 a b\n\ntag T\nfrom :2\ntagger cvs <cvs> 999999 +0000\ndata <<END\n"
        "committer z <z> 1 +0000\nEND\ndone";
    // The move takes a digit off each time, 1000000 to 100000 and 999999 to 99999, so a
    // replacement of another length is tested too.
    shifted s = shift(in, -900000);
    ASSERT_TRUE(s.ok) << s.err;
    const std::string want = "blob\nmark :1\ndata " + std::to_string(file.size()) + "\n" + file +
        "\ncommit refs/heads/master\nmark :2\nauthor Ann <ann> 100000 -0500\n"
        "committer ann <ann> 100000 +0000\ndata " +
        std::to_string(message.size()) + "\n" + message +
        "M 100644 :1 a b\n\ntag T\nfrom :2\ntagger cvs <cvs> 99999 +0000\ndata <<END\n"
        "committer z <z> 1 +0000\nEND\ndone";
    // The whole output is compared, which also shows that the final "done" gains no newline and
    // that both data forms pass unchanged.
    EXPECT_EQ(s.out, want);
}

TEST(StreamShift, BrokenStreamsAreRefused)
{
    const struct {
        const char *label, *in, *err;
    } cases[] = {
        {"data cut short", "data 10\nabc", "line 1: data cut short"},
        {"a count that is no number", "blob\ndata 1x\na", "line 2: a data count that is no number"},
        {"no time", "commit x\ncommitter a <b>\n", "line 2: an identity without a time"},
        {"a time that is no number", "tagger a <b> soon +0000\n", "line 1: a time that is no number"},
        {"a time before 1970 given", "tagger a <b> -44 +0000\n", "line 1: a time that is no number"},
        {"before 1970", "committer a <b> 10 +0000\n", "line 1: a time before 1970, which git cannot hold"},
        {"no delimiter", "data <<EOT\nabc\n", "line 2: data without its delimiter"},
    };
    for (const auto &c : cases) {
        // Only the "before 1970" case gets as far as the move, where 10 - 20 gives -10; the others
        // fail earlier, whatever the number of seconds.
        shifted s = shift(c.in, -20);
        EXPECT_FALSE(s.ok) << c.label;
        EXPECT_EQ(s.err, c.err) << c.label;
    }
}

} // namespace
