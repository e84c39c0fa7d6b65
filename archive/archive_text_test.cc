// Tests of the archive-text reader: whole archives as the writers lay them
// out, and a table of faults with their statuses.
#include "archive/archive_text.h"
#include "format/keywords.h"
#include "format/quoting.h"
#include "format/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// After a fault, header holds what was read up to it and texts the deltatexts completed before it,
// in file order.
struct parsed_text {
    int status = 0;
    archive_header header;
    std::vector<archive_delta_text> texts;
};

// Copies the deltatext, since the reader's object lasts for one round of its loop; returning 0
// lets the reading go on.
int collect(void *context, const archive_delta_text &text)
{
    static_cast<std::vector<archive_delta_text> *>(context)->push_back(text);
    return 0;
}

// Runs the reading order of the header file over a string. The memory source and scanner are
// locals, but the result owns copies of all strings, so it outlives them.
parsed_text parse(const std::string &text)
{
    parsed_text result;
    archive_memory memory {reinterpret_cast<const unsigned char *>(text.data()), text.size(), 0};
    archive_scanner scanner;
    archive_scanner_init(scanner, archive_memory_source(memory));
    result.status = archive_read_header(scanner, result.header);
    if (result.status == 0)
        result.status = archive_read_deltatexts(scanner, result.header, collect, &result.texts);
    return result;
}

// As GNU RCS ci writes it: tabs after keywords, strict on the locks line.
const char kCiArchive[] =
    "head\t1.2;\naccess;\nsymbols;\nlocks; strict;\ncomment\t@# @;\n\n\n"
    "1.2\ndate\t2026.12.22.01.35.40;\tauthor root;\tstate Exp;\nbranches;\nnext\t1.1;\n\n"
    "1.1\ndate\t2026.12.22.01.35.40;\tauthor root;\tstate Exp;\nbranches;\nnext\t;\n\n\n"
    "desc\n@desc\n@\n\n\n"
    "1.2\nlog\n@second @@ at\n@\ntext\n@hello\nworld\nmore\n@\n\n\n"
    "1.1\nlog\n@first\n@\ntext\n@d3 1\n@\n";

// Line feeds and tabs are plain blanks to the scanner, so "strict" on the locks line reads like an
// entry on its own line. The doubled @ in the first log must come back as one.
TEST(ArchiveText, ReadsAnArchiveAsCiWritesIt)
{
    parsed_text p = parse(kCiArchive);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.header.head, "1.2");
    EXPECT_FALSE(p.header.has_branch);
    EXPECT_TRUE(p.header.strict);
    EXPECT_EQ(p.header.comment, "# ");
    ASSERT_EQ(p.header.deltas.size(), 2u);
    EXPECT_EQ(p.header.deltas[0].next, "1.1");
    EXPECT_EQ(p.header.deltas[1].date, "2026.12.22.01.35.40");
    EXPECT_EQ(p.header.deltas[1].author, "root");
    EXPECT_EQ(p.header.deltas[1].state, "Exp");
    EXPECT_EQ(p.header.desc, "desc\n");
    ASSERT_EQ(p.texts.size(), 2u);
    EXPECT_EQ(p.texts[0].log, "second @ at\n");
    EXPECT_EQ(p.texts[0].text, "hello\nworld\nmore\n");
    EXPECT_EQ(p.texts[1].text, "d3 1\n");
}

TEST(ArchiveText, ReadsTheConvertersLayoutWithBranchesAndLists)
{
    const char text[] =
        "head     1.2;\nbranch   ;\naccess   alice bob;\nsymbols  rel1:1.1.1.1 rel0:1.1;\n"
        "locks    alice:1.2;\ncomment  @c @@ @;\nformat   binary;\n\n\n"
        "1.2\ndate     95.01.02.03.04.05;  author alice;  state ;\nbranches ;\nnext     1.1;\n\n"
        "1.1\ndate     1995.01.01.00.00.00;  author bob;  state Exp;\nbranches 1.1.1.1;\nnext     ;\n\n"
        "1.1.1.1\ndate 95.01.03.00.00.00; author bob; state Exp;\nbranches;\nnext;\n\n"
        "ext\n@extension data@\n\ndesc\n@@\n"
        "1.1.1.1\nlog\n@@\ntext\n@a1 1\nx\n@\n"
        "1.2\next\n@per revision@\nlog\n@@\ntext\n@@\n"
        "1.1\nlog\n@@\ntext\n@@";
    parsed_text p = parse(text);
    ASSERT_EQ(p.status, 0);
    // "branch ;" has no value, so has_branch is what tells an empty entry from an absent one.
    EXPECT_TRUE(p.header.has_branch);
    EXPECT_EQ(p.header.branch, "");
    EXPECT_EQ(p.header.access, (std::vector<std::string> {"alice", "bob"}));
    ASSERT_EQ(p.header.symbols.size(), 2u);
    EXPECT_EQ(p.header.symbols[0].name, "rel1");
    EXPECT_EQ(p.header.symbols[0].revision, "1.1.1.1");
    ASSERT_EQ(p.header.locks.size(), 1u);
    EXPECT_EQ(p.header.locks[0].revision, "1.2");
    EXPECT_FALSE(p.header.strict);
    EXPECT_EQ(p.header.comment, "c @ ");
    EXPECT_TRUE(p.header.binary);
    EXPECT_EQ(p.header.deltas[0].state, "");
    EXPECT_EQ(p.header.ext, "extension data");
    EXPECT_EQ(p.header.desc, "");
    ASSERT_EQ(p.texts.size(), 3u);
    // The same word "ext" has two places: after the last node it belongs to the header, after a
    // deltatext's revision number to that deltatext. Index 1 is revision 1.2, since texts keep
    // file order.
    EXPECT_TRUE(p.texts[1].has_ext);
    EXPECT_EQ(p.texts[1].ext, "per revision");
    EXPECT_EQ(archive_find_delta(p.header, "1.1.1.1"), 2);
    EXPECT_EQ(archive_find_delta(p.header, "1.3"), -1);
}

// The admin section that tolmach writes for CVS-style tools: branch
// symbols, no branch entry, keywords never expanded.
TEST(ArchiveText, ReadsTheCompatibleLayout)
{
    // Head names 1.2 though no node follows. The reader accepts this: the head is just added to
    // the named revisions, and the final check runs over the nodes that exist, here none.
    parsed_text p =
        parse("head     1.2;\naccess   ;\nsymbols  sccs_1_1_1:1.1.1 sccs_1_2_1:1.2.1.1.0.1;\nlocks    ;\n"
              "comment  @ * @;\nexpand   @o@;\n\n\ndesc\n@@\n");
    ASSERT_EQ(p.status, 0);
    EXPECT_FALSE(p.header.has_branch);
    ASSERT_EQ(p.header.symbols.size(), 2u);
    EXPECT_EQ(p.header.symbols[1].revision, "1.2.1.1.0.1");
    EXPECT_TRUE(p.header.has_expand);
    EXPECT_EQ(p.header.expand, "o");
    EXPECT_FALSE(parse("head;\naccess;\nsymbols;\nlocks;\n\n\ndesc\n@@\n").header.has_expand);
}

// What the converters' writers write, the reader reads back field by field.
TEST(ArchiveText, ReadsWhatTheWritersWrite)
{
    char *buf = nullptr;
    size_t size = 0;
    // The stream allocates buf and sets buf and size when it is flushed or closed, so neither may
    // be used before the fclose below, and the caller frees buf.
    std::FILE *out = open_memstream(&buf, &size);
    rcs_admin admin;
    admin.layout = kRcsTolmachCompatLayout;
    admin.head = "1.2";
    admin.branch = "1.1.1";
    admin.access = "alice bob";
    admin.symbols = {{"rel", "1.1.1.1"}};
    admin.locks = {{"alice", "1.2"}};
    admin.strict = true;
    admin.comment = "c @ ";
    admin.binary = true;
    rcs_write_admin(out, admin);
    rcs_write_delta_node(out, {"1.2", "2026.01.02.03.04.05", "alice", {}, "1.1"});
    rcs_write_delta_node(out, {"1.1", "93.05.17.10.20.30", "bob", {"1.1.1.1"}, ""});
    rcs_write_delta_node(out, {"1.1.1.1", "93.05.18.10.20.30", "bob", {}, ""});
    rcs_write_description(out, "about @ it\n");
    for (const char *rev : {"1.2", "1.1", "1.1.1.1"}) {
        rcs_begin_deltatext(out, rev, std::string("log of @") + rev);
        rcs_write_quoted(out, "a@b\n", 4);
        rcs_end_deltatext(out);
    }
    std::fclose(out);
    // Copied with its size before the buffer is freed; the parse below works on the copy.
    std::string text(buf, size);
    std::free(buf);

    parsed_text p = parse(text);
    ASSERT_EQ(p.status, 0) << text;
    EXPECT_EQ(p.header.head, "1.2");
    EXPECT_EQ(p.header.branch, "1.1.1");
    EXPECT_EQ(p.header.access, (std::vector<std::string> {"alice", "bob"}));
    ASSERT_EQ(p.header.symbols.size(), 1u);
    EXPECT_EQ(p.header.symbols[0].revision, "1.1.1.1");
    ASSERT_EQ(p.header.locks.size(), 1u);
    EXPECT_EQ(p.header.locks[0].name, "alice");
    EXPECT_TRUE(p.header.strict);
    EXPECT_EQ(p.header.comment, "c @ ");
    // In this layout the binary flag set above comes back as the expand value "b" and not as a
    // format entry, so has_format stays false.
    EXPECT_EQ(p.header.expand, "b");
    EXPECT_FALSE(p.header.has_format);
    ASSERT_EQ(p.header.deltas.size(), 3u);
    EXPECT_EQ(p.header.deltas[1].date, "93.05.17.10.20.30");
    EXPECT_EQ(p.header.deltas[1].author, "bob");
    // The nodes above are given without a state; the writer puts this one in.
    EXPECT_EQ(p.header.deltas[1].state, kRcsStateExp);
    EXPECT_EQ(p.header.deltas[1].branches, (std::vector<std::string> {"1.1.1.1"}));
    EXPECT_EQ(p.header.deltas[0].next, "1.1");
    EXPECT_EQ(p.header.desc, "about @ it\n");
    ASSERT_EQ(p.texts.size(), 3u);
    EXPECT_EQ(p.texts[2].revision, "1.1.1.1");
    EXPECT_EQ(p.texts[2].log, "log of @1.1.1.1");
    EXPECT_EQ(p.texts[2].text, "a@b\n");
}

// With an empty head no revision is named, so any delta node would be a fault. The deltatext
// reader meets the end at once and has no node to check.
TEST(ArchiveText, ArchiveWithoutRevisions)
{
    parsed_text p = parse("head;\naccess;\nsymbols;\nlocks;\n\n\ndesc\n@@\n");
    ASSERT_EQ(p.status, 0);
    EXPECT_TRUE(p.header.head.empty());
    EXPECT_TRUE(p.header.deltas.empty());
    EXPECT_TRUE(p.header.has_format == false && p.header.binary == false);
}

// A word of 2048 characters is accepted and one of 2049 gives 31. The word is followed by ";", so
// the end of the text plays no part in the status.
TEST(ArchiveText, WordLengthLimit)
{
    std::string longest(kRcsMaxWord, 'u');
    std::string base = "head;\naccess ";
    EXPECT_EQ(parse(base + longest + ";\nsymbols;\nlocks;\ndesc\n@@\n").status, 0);
    EXPECT_EQ(parse(base + longest + "u;\nsymbols;\nlocks;\ndesc\n@@\n").status, 31);
}

// Pieces for building good and faulty archives. kNode12 names 1.1 as its next, so kNode11 is
// accepted after it but not before it.
const char kAdmin[] = "head 1.2;\naccess;\nsymbols;\nlocks;\n";
const char kNode12[] = "1.2\ndate 99.01.01.00.00.00; author a; state Exp;\nbranches;\nnext 1.1;\n";
const char kNode11[] = "1.1\ndate 99.01.01.00.00.00; author a; state Exp;\nbranches;\nnext ;\n";
const char kText12[] = "1.2\nlog\n@@\ntext\n@x\n@\n";
const char kText11[] = "1.1\nlog\n@@\ntext\n@d1 1\n@\n";

std::string good_archive()
{
    return std::string(kAdmin) + kNode12 + kNode11 + "desc\n@@\n" + kText12 + kText11;
}

TEST(ArchiveText, FaultsGiveTheirStatuses)
{
    std::string admin = kAdmin;
    std::string nodes = std::string(kNode12) + kNode11;
    std::string texts = std::string(kText12) + kText11;
    struct test_case {
        const char *label;
        std::string text;
        int status;
    };
    // The status depends on what follows the fault. "head 1.2;" stops where access is required and
    // gives 218, while "head 1.2\naccess;" has a complete wrong word there and gives 31. In the
    // last row the cut takes "1\n@\n" away, which leaves the string "@d1 " open, hence 218.
    const test_case cases[] = {
        {"empty text", "", 218},
        {"head alone", "head", 218},
        {"header is no keyword", "header 1.1;\n", 31},
        {"head without separator", "head 1.2\naccess;", 31},
        {"end after head entry", "head 1.2;", 218},
        {"access missing", "head 1.2;\nsymbols;\nlocks;\ndesc\n@@\n", 31},
        {"symbol without colon", "head;\naccess;\nsymbols a;\nlocks;\ndesc\n@@\n", 31},
        {"symbol without number", "head;\naccess;\nsymbols a:b;\nlocks;\ndesc\n@@\n", 31},
        {"comma", "head;\naccess a,b;\nsymbols;\nlocks;\ndesc\n@@\n", 31},
        {"control byte", "head;\x01\naccess;\nsymbols;\nlocks;\ndesc\n@@\n", 31},
        {"high byte", "head;\naccess \xe9;\nsymbols;\nlocks;\ndesc\n@@\n", 31},
        {"comment without string", "head;\naccess;\nsymbols;\nlocks;\ncomment ;\ndesc\n@@\n", 31},
        {"comment never closed", "head;\naccess;\nsymbols;\nlocks;\ncomment @# ;\ndesc\n", 218},
        {"unknown format", "head;\naccess;\nsymbols;\nlocks;\nformat zip;\ndesc\n@@\n", 31},
        {"unknown admin entry", "head;\naccess;\nsymbols;\nlocks;\nowner @b@;\ndesc\n@@\n", 31},
        {"expand without string", "head;\naccess;\nsymbols;\nlocks;\nexpand o;\ndesc\n@@\n", 31},
        {"expand after format", "head;\naccess;\nsymbols;\nlocks;\nformat;\nexpand @o@;\ndesc\n@@\n", 31},
        {"desc missing", admin + nodes, 218},
        {"second node for a revision", admin + kNode12 + kNode11 + kNode11 + "desc\n@@\n" + texts, 32},
        {"node nobody names", "head 1.2;\naccess;\nsymbols;\nlocks;\n" + std::string(kNode11) + "desc\n@@\n",
         34},
        {"node before the node naming it", admin + kNode11 + kNode12 + "desc\n@@\n" + texts, 34},
        {"deltatext without node", admin + nodes + "desc\n@@\n" + texts + "1.3\nlog\n@@\ntext\n@@\n", 33},
        {"deltatext missing", admin + nodes + "desc\n@@\n" + kText12, 33},
        {"second deltatext", admin + nodes + "desc\n@@\n" + texts + kText11, 33},
        {"old enciphered deltatext", admin + nodes + "desc\n@@\n" + kText12 + "1.1\nlog\n@@\ncrypt\n@x@\n",
         31},
        {"junk after deltatexts", good_archive() + "trailer\n", 31},
        {"date not a number", admin + "1.2\ndate today; author a; state Exp;\nbranches;\nnext;\n", 31},
        {"text cut inside", good_archive().substr(0, good_archive().size() - 4), 218},
    };
    for (const test_case &c : cases)
        EXPECT_EQ(parse(c.text).status, c.status) << c.label;
}

// Stops after the admin section, so the nodes and deltatexts behind it are not examined.
int read_admin_only(const std::string &text)
{
    archive_memory memory {reinterpret_cast<const unsigned char *>(text.data()), text.size(), 0};
    archive_scanner scanner;
    archive_scanner_init(scanner, archive_memory_source(memory));
    archive_header header;
    return archive_read_admin(scanner, header);
}

// Gives parse the same signature as read_admin_only, so that the table below can hold either
// reader.
int read_whole(const std::string &text)
{
    return parse(text).status;
}

// Every text cut short inside the part a reader reads is a fault, never 0:
// 218 for the end inside an element (a word cut into no keyword included)
// or where one is required; 33 for deltatexts missing after a whole one.
TEST(ArchiveText, EveryCutOfAnArchiveIsAFault)
{
    const std::string whole = kCiArchive;
    // Start of the first delta node. The "1.2" of the head entry does not match, as ";" follows it
    // there.
    const std::size_t admin_end = whole.find("1.2\ndate");
    struct test_case {
        const char *label;
        int (*read)(const std::string &);
        std::size_t cuts; // texts of 0 to cuts - 1 bytes
        std::vector<int> statuses;
    };
    // The counts stop just short of the first cut that reads as 0. For the admin section the
    // longest cut is admin_end bytes, which ends before the node; one byte more shows "1", a
    // number, and that is enough to end the section. 33 arises for a cut between the two
    // deltatexts, where 1.2 has its text and 1.1 has none.
    const test_case cases[] = {
        // The final line feed after the last @-string is optional.
        {"whole archive", read_whole, whole.size() - 1, {33, 218}},
        {"admin section alone", read_admin_only, admin_end + 1, {218}},
    };
    for (const test_case &c : cases) {
        // The uncut text has to read as 0 first, or the faults below would prove nothing about the
        // cuts.
        ASSERT_EQ(c.read(whole), 0) << c.label;
        for (std::size_t n = 0; n < c.cuts; ++n) {
            int status = c.read(whole.substr(0, n));
            EXPECT_TRUE(std::find(c.statuses.begin(), c.statuses.end(), status) != c.statuses.end())
                << c.label << ", " << n << " bytes: " << status;
        }
    }
}

TEST(ArchiveText, ArbitraryBytesGiveAStatus)
{
    // The fixed seed makes each run try the same texts, so a failure can be repeated.
    std::mt19937 rng(5);
    std::string seed = good_archive();
    for (int i = 0; i < 2000; ++i) {
        // Starts again from the good archive, so changes do not pile up: at most three bytes
        // differ, and many texts get past the first entries before a fault.
        std::string text = seed;
        for (int k = 0; k < 3; ++k)
            text[rng() % text.size()] = static_cast<char>(rng());
        parsed_text p = parse(text);
        // A memory source does not fail, so no read status can appear here, just 0 or the reader's
        // own faults.
        EXPECT_TRUE(p.status == 0 || (p.status >= 31 && p.status <= 34) || p.status == 218) << p.status;
    }
}

long failing_read(void *, unsigned char *, std::size_t)
{
    return -1;
}

// The source fails before giving a byte. Its failure_status must come through unchanged rather
// than as 218, though the scanner sees -1 in both cases.
TEST(ArchiveText, FailingSourceGivesItsStatus)
{
    archive_source source;
    source.read = failing_read;
    source.failure_status = 22;
    archive_scanner scanner;
    archive_scanner_init(scanner, source);
    archive_header header;
    EXPECT_EQ(archive_read_header(scanner, header), 22);
    // The second call does not reach the source again: the scanner keeps its first fault, and each
    // helper returns it.
    EXPECT_EQ(archive_read_header(scanner, header), 22);
}

// A null callback makes the scanner drop the contents of the strings, but it still looks for each
// closing @ and the parser still checks keywords and revisions.
TEST(ArchiveText, SkippedTextsStillCheckTheStructure)
{
    std::string text = good_archive();
    archive_memory memory {reinterpret_cast<const unsigned char *>(text.data()), text.size(), 0};
    archive_scanner scanner;
    archive_scanner_init(scanner, archive_memory_source(memory));
    archive_header header;
    ASSERT_EQ(archive_read_header(scanner, header), 0);
    EXPECT_EQ(archive_read_deltatexts(scanner, header, nullptr, nullptr), 0);
    // The marks are set when a deltatext's revision is matched, so they do not depend on its
    // contents being kept.
    EXPECT_TRUE(header.deltas[0].has_text && header.deltas[1].has_text);
}

} // namespace
