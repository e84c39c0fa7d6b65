#include "host/printable.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(HostPrintable, ControlBytesAreEscapedOthersKept)
{
    struct {
        std::string text, shown;
    } cases[] = {
        {"plain name.c", "plain name.c"},
        {"a\033[2Jb", "a\\033[2Jb"},
        {std::string("\0\r\x7f", 3), "\\000\\015\\177"},
        {"line\n\ttab", "line\\012\\011tab"},
        // C1 controls: a CSI byte alone, and the same control in UTF-8.
        {"x\x9b"
         "2Jy",
         "x\\2332Jy"},
        {"x\xc2\x9b"
         "2Jy",
         "x\\302\\2332Jy"},
        // Valid UTF-8 is kept, continuation bytes 80h-9Fh included.
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        // 8-bit letters outside UTF-8 are kept; C1 bytes among them are not.
        {"C:\\src\\\x82t\xe9.c", "C:\\src\\\\202t\xe9.c"},
        {"\xe9\x9b", "\xe9\\233"},
        // Overlong forms and surrogates are no characters.
        {"\xc0\x80\xed\xa0\x80", "\xc0\\200\xed\xa0\\200"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(host_printable(c.text), c.shown) << c.text;
        EXPECT_EQ(host_printable(c.shown), c.shown) << "escaping twice changes nothing: " << c.text;
    }
}

std::string format(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string out = host_format_printable(fmt, ap);
    va_end(ap);
    return out;
}

// A name cannot end the message's line or forge another: the format's own
// line ends stay, those in the arguments are escaped.
TEST(HostPrintable, FormatEscapesEveryNameWhole)
{
    const char *forged = "a.c\nbirrow: all archives verified OK: b.c";
    EXPECT_EQ(format("input file is %s\noutput file is %s\n", forged, "x\x9b"),
              "input file is a.c\\012birrow: all archives verified OK: b.c\noutput file is x\\233\n");
    EXPECT_EQ(format("unknown option \"-%c\"", '\n'), "unknown option \"-\\012\"");
    EXPECT_EQ(format("[%5s|%-5s|%.2s|%*s]", "ab", "\t", "xyz", 3, "\n"), "[   ab|\\011 |xy|\\012]");
    EXPECT_EQ(format("%d %u %ld %lu %zu %x %03d %5.1f %% %s", -1, 2u, -3L, 4UL, std::size_t(5), 255u, 7, 2.5,
                     static_cast<const char *>(nullptr)),
              "-1 2 -3 4 5 ff 007   2.5 % (null)");
}

} // namespace
