// Telling PVCS archives from other files by their first records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pvcs/pvcs_sniff.h"
#include "pvcs/testing/pvcs_fixture.h"

namespace {

// Runs the framing check on bytes in memory, so the cases need no files.
bool holds(const std::string &bytes)
{
    auto read = [&bytes](std::uint64_t at, unsigned char *buf, std::size_t n) -> std::size_t {
        // Keeps the subtraction below from wrapping round.
        if (at >= bytes.size())
            return 0;
        // Near the end fewer bytes come back than were asked for: "H" alone gives 1 of 5, too few
        // for a length field.
        std::size_t got = std::min(n, static_cast<std::size_t>(bytes.size() - at));
        std::memcpy(buf, bytes.data() + at, got);
        return got;
    };
    return pvcs_framing_holds(read, bytes.size());
}

TEST(PvcsSniff, FirstRecordsDecide)
{
    pvcs_fixture::history h;
    pvcs_fixture::revision r;
    r.number = "1.1";
    r.text = "a\n";
    h.revisions = {r};
    h.work_name = "a.c";
    const std::string archive = pvcs_fixture::write_history(h);
    // Type, two-byte length 3 and three bytes of body make 6, exactly the input's size. An added
    // "T" starts a second record without a length, and a length of 7 would need 10 bytes.
    const std::string one_record = std::string("H\0\3a.c", 6);
    const struct {
        const char *label;
        std::string bytes;
        bool archive;
    } cases[] = {
        {"an archive", archive, true},
        {"one whole record", one_record, true},
        {"an at record and a four-byte length", std::string(12, '@') + std::string("T\x80\0\0\1x", 6), true},
        {"empty", "", false},
        {"text", "Hello, world\nand more\n", false},
        {"an SCCS history", "\001h12345\n\001s 1/0/0\n", false},
        {"length past the end", std::string("H\0\7a.c", 6), false},
        {"a second record cut short", one_record + "T", false},
        {"a NUL type", std::string("\0\0\0", 3), false},
        {"cut in its length", "H", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(holds(c.bytes), c.archive) << c.label;
}

} // namespace
