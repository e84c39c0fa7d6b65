/*
 * Checks plain text, control bytes and high bytes.
 */
#include "host/printable.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(HostPrintable, ControlBytesAreEscapedOthersKept)
{
    EXPECT_EQ(host_printable("plain name.c"), "plain name.c");
    EXPECT_EQ(host_printable("a\033[2Jb"), "a\\033[2Jb");
    // The explicit length 3 is needed because the leading NUL would otherwise end the string.
    EXPECT_EQ(host_printable(std::string("\0\r\x7f", 3)), "\\000\\015\\177");
    EXPECT_EQ(host_printable("line\n\ttab"), "line\n\ttab");
    EXPECT_EQ(host_printable("C:\\src\\\x82t\xe9.c"), "C:\\src\\\x82t\xe9.c");
}

} // namespace
