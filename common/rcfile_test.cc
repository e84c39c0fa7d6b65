/*
 * Checks the reading of lines and the splitting of a line apart from each other, mostly with
 * tables of inputs and expected results. logical_lines feeds a string through an in-memory stream
 * and collects lines until rc_read_line returns false; the split cases call rc_split_line
 * directly. A failing table case prints its label or its input line.
 */
#include "common/rcfile.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> logical_lines(const std::string &bytes)
{
    // The size is passed along, so NUL bytes inside the text reach the reader. Mode "r" leaves the
    // buffer unwritten, which the const_cast relies on.
    std::FILE *in = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
    std::vector<std::string> lines;
    std::string line;
    // Where fmemopen refuses a size of zero, the empty-file case still gets the empty list it
    // expects.
    if (!in)
        return lines;
    while (rc_read_line(in, &line))
        lines.push_back(line);
    std::fclose(in);
    return lines;
}

TEST(RcFile, LogicalLines)
{
    using string_list = std::vector<std::string>;
    struct {
        const char *label;
        // A std::string, so that the NUL case can give its length of 4; built from the bare
        // literal it would end at the NUL.
        std::string bytes;
        string_list expected;
    } cases[] = {
        {"plain lines", "a=1\nb\n", {"a=1", "b"}},
        {"last line without line feed", "a=1\nb", {"a=1", "b"}},
        {"empty file", "", {}},
        {"carriage returns dropped", "a=1\r\nb=2\r\n", {"a=1", "b=2"}},
        {"1Ah dropped anywhere", "a\x1a=1\n\x1a\n", {"a=1", ""}},
        {"double hash is one hash", "logformat=##%s##\n", {"logformat=#%s#"}},
        {"whole-line comment", "# comment\nnowriteprotect\n", {"", "nowriteprotect"}},
        {"trailing comment ends the line", "a=1 # note\nb=2\n", {"a=1 ", "b=2"}},
        {"comment at end of file", "a=1 # note", {"a=1 "}},
        {"triple hash", "x###y\nz\n", {"x#", "z"}},
        {"hash then line feed", "x#\ny\n", {"x", "y"}},
        {"nul bytes kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logical_lines(c.bytes), c.expected) << c.label;
}

TEST(RcFile, LongLinesAreReadWhole)
{
    for (std::size_t length : {511, 512, 600, 5000}) {
        // "rcspath = /" is 11 characters, so a length of 511 means 500 times 'k'.
        std::string line = "rcspath = /" + std::string(length - 11, 'k');
        EXPECT_EQ(logical_lines(line + "\nnext\n"), (std::vector<std::string> {line, "next"})) << length;
    }
    // Dropped bytes and comments add nothing.
    std::string crs(600, '\r');
    EXPECT_EQ(logical_lines("a" + crs + "=1\n"), (std::vector<std::string> {"a=1"}));
}

TEST(RcFile, SplitIntoKeyAndValue)
{
    struct {
        std::string line, key;
        // The two differ for "logname=": the '=' is there, but the empty value makes it an option
        // line.
        bool has_value, keyword;
        std::string value;
    } cases[] = {
        {"RCSPATH = C:\\RCS\\%F ", "rcspath", true, true, "C:\\RCS\\%F"},
        {"  LogName\t=\tBob", "logname", true, true, "Bob"},
        {"logname=", "logname", true, false, ""},
        {"logname=  \t", "logname", true, false, ""},
        {"NoWriteProtect", "nowriteprotect", false, false, ""},
        {"No WriteProtect  ", "no WriteProtect", false, false, ""},
        {"a=b=c", "a", true, true, "b=c"},
        {"=value", "", true, true, "value"},
        {"\x8E\x80X=1", "\x84\x87x", true, true, "1"},
    };
    for (const auto &c : cases) {
        rc_line l = rc_split_line(c.line);
        EXPECT_EQ(l.key, c.key) << c.line;
        EXPECT_EQ(l.has_value, c.has_value) << c.line;
        EXPECT_EQ(l.keyword(), c.keyword) << c.line;
        EXPECT_EQ(l.value, c.value) << c.line;
    }
}

} // namespace
