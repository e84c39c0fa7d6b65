/*
 * Adapts a stdio stream to the codecs' read callback; bytes delivered before an error still count
 * as success.
 */
#include "codec/codec_stream.h"

#include <cstdio>

int codec_read_file(void *context, void *buffer, int count)
{
    auto *file = static_cast<std::FILE *>(context);
    std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(count), file);
    if (n == 0 && std::ferror(file))
        return -1;
    return static_cast<int>(n);
}
