#include "pvcs/pvcs_sniff.h"

#include <cstdio>
#include <sys/stat.h>

#include "host/file.h"
#include "pvcs/pvcs_reader.h"

namespace {

constexpr int kRecordsChecked = 3;
// A record's head: its type and a length field of two or four bytes.
constexpr std::size_t kHeadMax = 5;

// The size of the record (head and body) whose head is in b; 0 when the
// head is cut short or of no type the reader takes.
std::uint64_t record_size(const unsigned char *b, std::size_t got)
{
    if (got == 0 || !known_type(b[0]))
        return 0;
    if (b[0] == '@')
        return 1 + kAtRecordSize;
    uint32_t length = 0;
    std::size_t field = pvcs_decode_length(b + 1, got - 1, length);
    return field == 0 ? 0 : 1 + field + std::uint64_t {length};
}

} // namespace

bool pvcs_framing_holds(const pvcs_head_reader &read, std::uint64_t size)
{
    std::uint64_t at = 0;
    for (int n = 0; n < kRecordsChecked && at < size; ++n) {
        unsigned char head[kHeadMax];
        std::uint64_t record = record_size(head, read(at, head, kHeadMax));
        if (record == 0 || record > size - at)
            return false;
        at += record;
    }
    return size > 0;
}

bool pvcs_is_archive(const std::string &path)
{
    struct stat st;
    bool refused = false;
    std::FILE *in = host_fopen_input(path.c_str(), &st, &refused);
    if (!in)
        return false;
    auto read = [in](std::uint64_t at, unsigned char *buf, std::size_t n) -> std::size_t {
        if (std::fseek(in, static_cast<long>(at), SEEK_SET) != 0)
            return 0;
        return std::fread(buf, 1, n, in);
    };
    bool holds = pvcs_framing_holds(read, static_cast<std::uint64_t>(st.st_size));
    std::fclose(in);
    return holds;
}
