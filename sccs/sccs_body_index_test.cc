// The body index: text runs with their positions, I, D and E lines with
// their serials, and where a malformed or unreadable body stops it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sccs/sccs_body_index.h"

namespace {

// The index as text: "T<lines>@<position>" for a run, "I3", "D3", "E3",
// "BAD", "READ_FAILED" for the others, blank-separated.
std::string describe(const body_index &body)
{
    static const char *const names[] = {"T", "I", "D", "E", "BAD", "READ_FAILED"};
    std::string out;
    std::size_t run = 0;
    for (body_item item : body.items) {
        if (!out.empty())
            out += ' ';
        out += names[item.kind()];
        if (item.kind() == BODY_TEXT)
            out += std::to_string(item.value()) + "@" + std::to_string(body.run_pos[run++]);
        else if (item.kind() <= BODY_END)
            out += std::to_string(item.value());
    }
    return out;
}

std::string index_of(std::string text, off_t pos)
{
    std::FILE *file = fmemopen(text.data(), text.size(), "r");
    EXPECT_NE(file, nullptr);
    sccs_input in;
    in.file = file;
    body_index body;
    bool ok = index_body(in, pos, body);
    std::fclose(file);
    return ok ? describe(body) : "no seek";
}

struct index_case {
    const char *label;
    std::string text;
    off_t pos;
    std::string index;
};

const index_case kCases[] = {
    {"runs between control lines", "\001I 1\na\nb\n\001D 2\nc\n\001E 2\n\001E 1\n", 0,
     "I1 T2@5 D2 T1@14 E2 E1"},
    {"from a later position", "head\n\001I 12\nx\n\001E 12\n", 5, "I12 T1@11 E12"},
    {"last line without a line feed", "\001I 1\nend", 0, "I1 T1@5"},
    {"blanks and zeros before the serial", "\001I \t007\n\001E 7\n", 0, "I7 E7"},
    {"an unknown key stops the index", "\001I 1\n\001X 1\nmore\n", 0, "I1 BAD"},
    {"a serial above 16 bits stops it", "\001I 65536\nx\n", 0, "BAD"},
    {"an E line without a serial stops it", "\001I 1\n\001E\n\001E 1\n", 0, "I1 BAD"},
    {"a lone control byte", "\001\n", 0, "BAD"},
    {"an empty body", "", 0, ""},
};

TEST(BodyIndex, ItemsAndRunPositions)
{
    for (const index_case &c : kCases)
        EXPECT_EQ(index_of(c.text, c.pos), c.index) << c.label;
}

TEST(BodyIndex, LongRunsAndLongLinesStayWhole)
{
    // Long lines, more of them than the input's window holds.
    std::string line(40000, 'x');
    std::string text = "\001I 1\n";
    for (int i = 0; i < 20; ++i)
        text += line + "\n";
    text += "\001E 1\n";
    EXPECT_EQ(index_of(text, 0), "I1 T20@5 E1");
    EXPECT_EQ(index_of(text, 5), "T20@5 E1");
}

} // namespace
