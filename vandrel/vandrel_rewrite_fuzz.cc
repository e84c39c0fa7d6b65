// Fuzz target of vandrel's rewriting of an old-form encrypted archive: the
// input is the archive file (plain, or a compress stream that is expanded
// and compressed again).  A rewrite that succeeds must leave the marker
// line followed by exactly the old content (compared after expanding both
// when the file is a compress stream); one that fails, or finds the marker
// already there, must leave the file as it was.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codec/magic.h"
#include "format/marker.h"
#include "archive/vc_status.h"
#include "codec/lzw_expand.h"
#include "fuzz/fuzz_input.h"
#include "testing/byte_source.h"
#include "vandrel/rewrite.h"

namespace {

const std::string kMarker = kEncryptMarker;

// Most output one expansion takes: a stream that expands further is read
// only this far (the codecs stream their output, so the size of an
// expansion alone is no fault).
constexpr size_t kLargeCap = 4u << 20;

// The three header bytes at least, as the rewriting asks.
bool compress_stream(const std::string &bytes)
{
    return bytes.size() >= 3 &&
        lzw_magic(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

// The content of a compress stream, or nothing when it does not expand.
bool expand_all(const std::string &bytes, std::string &out)
{
    rcs_testing::byte_source source(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    lzw_expander expander;
    if (lzw_expand_open(expander, rcs_testing::byte_source_read, &source) != 1)
        return false;
    out.clear();
    char buffer[4096];
    int got;
    while (out.size() < kLargeCap && (got = lzw_expand_read(expander, buffer, int(sizeof buffer))) > 0) {
        if (got > int(sizeof buffer))
            __builtin_trap(); // more than asked for
        out.append(buffer, size_t(got));
    }
    lzw_expand_close(expander, 1);
    return out.size() >= kLargeCap || got == 0;
}

std::string read_all(const std::string &path)
{
    std::string text;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        __builtin_trap();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vc_set_program_name("vandrel");
    std::string rcs = fuzz::work_dir() + "/rcs";
    mkdir(rcs.c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string old(reinterpret_cast<const char *>(data), size);
    std::string path = fuzz::write_file("rcs/old.c", data, size);
    int status = rewrite_with_marker(path, 0600);
    std::string now = read_all(path);
    if (status != 0 && status != 1)
        __builtin_trap();
    if (status == 1 || now == old) {
        if (now != old)
            __builtin_trap(); // a failed rewrite changed the archive
        return 0;
    }
    if (!compress_stream(old)) {
        if (now != kMarker + old)
            __builtin_trap();
        return 0;
    }
    std::string before, after;
    if (!expand_all(old, before))
        __builtin_trap(); // rewritten although it does not expand
    if (!expand_all(now, after))
        __builtin_trap();
    if (before.size() < kLargeCap && after != kMarker + before)
        __builtin_trap();
    return 0;
}
