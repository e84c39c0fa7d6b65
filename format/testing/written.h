// What a writer of the archive format writes, caught on a memory stream.
#ifndef FORMAT_TESTING_WRITTEN_H
#define FORMAT_TESTING_WRITTEN_H

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace format_testing {

// Runs write on a memory stream, expects it to succeed (0) and returns
// what it wrote.
template <typename F> std::string written(F write)
{
    char *buf = nullptr;
    size_t size = 0;
    std::FILE *out = open_memstream(&buf, &size);
    EXPECT_EQ(write(out), 0);
    std::fclose(out);
    std::string text(buf, size);
    std::free(buf);
    return text;
}

} // namespace format_testing

#endif
