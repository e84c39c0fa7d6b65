// codec_pipe: runs one codec from standard input to standard output, for
// the codec tests and the codec benchmark.
//   codec_pipe -c BITS [-b SIZE]   compress with maximum code width BITS
//   codec_pipe -d [-b SIZE]        expand a .Z stream (or a gzip stream)
//   codec_pipe -z [-b SIZE]        read a gzip stream
//   codec_pipe -r BITS             expand a .Z stream and compress it again
//                                  one byte per call, as the re-encryption
//                                  tool copies a compressed archive
// SIZE is the number of bytes handed to or asked of the codec per call
// (default 65536).  Exit status 0, or 1 with the codec's error text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/gz_reader.h"
#include "codec/lzw_compress.h"
#include "codec/lzw_expand.h"

namespace {

// The write function over a stdio stream given as the context.
int write_file(void *context, const void *buffer, int count)
{
    return int(std::fwrite(buffer, 1, std::size_t(count), static_cast<std::FILE *>(context)));
}

int usage()
{
    std::fprintf(stderr, "usage: codec_pipe -c bits | -d | -z | -r bits [-b size]\n");
    return 2;
}

// Reads the input in pieces of 64 KB and hands it to the compressor SIZE
// bytes a call.
int compress(int bits, std::vector<char> &buffer)
{
    lzw_compressor compressor;
    if (lzw_compress_open(compressor, write_file, stdout, bits) != 0) {
        std::fprintf(stderr, "codec_pipe: %s\n", lzw_compress_error(compressor));
        return 1;
    }
    std::vector<char> in(std::max<std::size_t>(buffer.size(), 1 << 16));
    std::size_t got;
    while ((got = std::fread(in.data(), 1, in.size(), stdin)) > 0) {
        for (std::size_t at = 0; at < got; at += buffer.size())
            lzw_compress_write(compressor, in.data() + at, int(std::min(buffer.size(), got - at)));
    }
    lzw_compress_close(compressor, 0);
    return std::ferror(stdin) || std::fflush(stdout) != 0 ? 1 : 0;
}

// Reads the codec's output SIZE bytes a call and writes it in pieces of
// 64 KB, so that small calls measure the codec rather than the writes.
template <typename Stream>
int drain(Stream &stream, int (*read)(Stream &, void *, int), const char *(*error)(Stream &),
          std::vector<char> &buffer)
{
    std::vector<char> out(1 << 16);
    std::size_t used = 0;
    int got;
    while ((got = read(stream, buffer.data(), int(buffer.size()))) > 0) {
        if (used + std::size_t(got) > out.size()) {
            std::fwrite(out.data(), 1, used, stdout);
            used = 0;
        }
        if (std::size_t(got) > out.size()) {
            std::fwrite(buffer.data(), 1, std::size_t(got), stdout);
        } else if (got == 1) {
            out[used++] = buffer[0];
        } else {
            std::memcpy(out.data() + used, buffer.data(), std::size_t(got));
            used += std::size_t(got);
        }
    }
    std::fwrite(out.data(), 1, used, stdout);
    if (got < 0) {
        std::fprintf(stderr, "codec_pipe: %s\n", error(stream));
        return 1;
    }
    return std::fflush(stdout) != 0 ? 1 : 0;
}

int expand(std::vector<char> &buffer)
{
    lzw_expander expander;
    if (lzw_expand_open(expander, codec_read_file, stdin) != 1) {
        std::fprintf(stderr, "codec_pipe: %s\n", lzw_expand_error(expander));
        return 1;
    }
    int status = drain(expander, lzw_expand_read, lzw_expand_error, buffer);
    lzw_expand_close(expander, 0);
    return status;
}

int recompress(int bits)
{
    lzw_expander expander;
    if (lzw_expand_open(expander, codec_read_file, stdin) != 1) {
        std::fprintf(stderr, "codec_pipe: %s\n", lzw_expand_error(expander));
        return 1;
    }
    lzw_compressor compressor;
    if (lzw_compress_open(compressor, write_file, stdout, bits) != 0) {
        std::fprintf(stderr, "codec_pipe: %s\n", lzw_compress_error(compressor));
        return 1;
    }
    unsigned char byte;
    int got;
    while ((got = lzw_expand_read(expander, &byte, 1)) > 0)
        lzw_compress_write(compressor, &byte, 1);
    lzw_compress_close(compressor, 0);
    if (got < 0)
        std::fprintf(stderr, "codec_pipe: %s\n", lzw_expand_error(expander));
    lzw_expand_close(expander, 0);
    return got < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}

int gunzip(std::vector<char> &buffer)
{
    gz_reader reader;
    unsigned char first[3] = {0, 0, 0};
    if (std::fread(first, 1, 3, stdin) != 3 || gz_open(reader, codec_read_file, stdin, first) != 1) {
        std::fprintf(stderr, "codec_pipe: %s\n", gz_error(reader));
        return 1;
    }
    int status = drain(reader, gz_read, gz_error, buffer);
    gz_close(reader, 0);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    char mode = 0;
    int bits = 0;
    long size = 65536;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-c") == 0 && i + 1 < argc) {
            mode = 'c';
            bits = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
            mode = 'r';
            bits = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "-d") == 0) {
            mode = 'd';
        } else if (std::strcmp(argv[i], "-z") == 0) {
            mode = 'z';
        } else if (std::strcmp(argv[i], "-b") == 0 && i + 1 < argc) {
            size = std::atol(argv[++i]);
        } else {
            return usage();
        }
    }
    if (mode == 0 || size < 1 || size > (1L << 24))
        return usage();
    std::vector<char> buffer(static_cast<std::size_t>(size));
    switch (mode) {
    case 'c':
        return compress(bits, buffer);
    case 'd':
        return expand(buffer);
    case 'r':
        return recompress(bits);
    default:
        return gunzip(buffer);
    }
}
