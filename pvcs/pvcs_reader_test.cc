// Tests of the PVCS archive reader: fields and texts, the revision tree,
// the mode flags of the delta pre-scan, and the messages of bad input.
#include "pvcs/pvcs_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/diag.h"
#include "testing/captured_stream.h"
#include "pvcs/pvcs_archive.h"
#include "pvcs/testing/pvcs_fixture.h"

namespace {

using pvcs_fixture::delta_ops;
using pvcs_fixture::writer;

// An input stream holding the given bytes, named "t.arc".
struct byte_input {
    // The stream has to be set up before the reader runs, and the settings live in the same object
    // because the input only points at them.
    pvcs_settings settings;
    pvcs_input in;
    explicit byte_input(const std::string &bytes, bool century = true)
    {
        in.stream = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), in.stream);
        // Goes back to the first byte, since the stream stands at its end after the write and C
        // requires a repositioning between writing and reading.
        std::rewind(in.stream);
        in.name = "t.arc";
        in.size = static_cast<int64_t>(bytes.size());
        settings.century = century;
        // This points into the object itself, so a byte_input is used where it was made: a copy
        // would refer to the first object's settings and close its stream a second time.
        in.settings = &settings;
    }
    ~byte_input() { std::fclose(in.stream); }
};

// What one reading gave: the return value and the text of its messages, kept together so that a
// failed assertion can print the messages.
struct read_outcome {
    int result;
    std::string err;
};

// Runs the whole reader over the bytes with diagnostics diverted to a capture. The archive belongs
// to the caller, who can inspect what was stored even after a failure.
read_outcome read_bytes(const std::string &bytes, pvcs_archive &archive)
{
    byte_input input(bytes);
    rcs_testing::captured_stream capture(diag_set_stream);
    int result = read_pvcs_archive(input.in, archive);
    return {result, capture.take()};
}

// A minimal valid archive around the given revision records.
std::string with_header(const std::string &revisions)
{
    // The working file name is what the reader insists on besides the revisions; without it a
    // reading ends with "no working file name!".
    writer w;
    w.work_name("a.c");
    return w.bytes + revisions;
}

// The records of one complete revision. The version record must come first, because the date,
// owner and text records apply to the version before them and are refused without one.
std::string one_revision(const std::string &number, const std::string &text)
{
    writer w;
    w.revision(number).date({}).owner("ann").full_text(text);
    return w.bytes;
}

// Fixture of the tests that run the reader on a stream; it fixes the program name with which the
// expected messages begin.
class Reader : public testing::Test {
protected:
    void SetUp() override { diag_set_program("birrow"); }
};

TEST_F(Reader, VersionFieldsBecomeRevisionNumbers)
{
    // The first field is taken as it is and each later one is stored one too low, so {1, 2, 1, 0}
    // reads as 1.3.2.1. The addition stays within 16 bits: 65535 wraps round to 0.
    const struct {
        std::vector<uint16_t> fields;
        const char *number;
    } cases[] = {
        {{1, 0}, "1.1"},     {{1, 5}, "1.6"},           {{1, 2, 1, 0}, "1.3.2.1"},
        {{1, 65535}, "1.0"}, {{7, 0, 0, 0}, "7.1.1.1"},
    };
    for (const auto &c : cases) {
        byte_input input(writer::counted_version(c.fields));
        std::string number;
        EXPECT_EQ(read_version(input.in, 'B', number), 1);
        EXPECT_EQ(number, c.number);
    }
}

TEST_F(Reader, UnusableVersionLengthIsReported)
{
    // A length of 3 is no whole number of two-byte fields, and a length of 0 gives no number. Both
    // return 0 rather than -1, so the caller decides whether that ends the reading.
    for (const std::string &bytes : {std::string("\x03\x00\x01\x00", 4), std::string("\x00", 1)}) {
        byte_input input(bytes);
        std::string number;
        rcs_testing::captured_stream capture(diag_set_stream);
        EXPECT_EQ(read_version(input.in, 'B', number), 0);
        // The message shows the length byte itself, which is the first byte of the input.
        std::string expected = "birrow: file t.arc: unusable version number length " +
            std::to_string(static_cast<int>(static_cast<unsigned char>(bytes[0]))) + "\n";
        EXPECT_EQ(capture.take(), expected);
    }
}

TEST_F(Reader, LengthFieldsOfTwoAndFourBytes)
{
    // Three fields in a row, 2 + 4 + 4 bytes. 0x1234 fits in 15 bits and takes the short form, 5
    // is forced into the long form, and 0x01020304 needs it. Reading them in sequence also shows
    // that each call consumes exactly its own field.
    std::string bytes;
    pvcs_fixture::put_length(bytes, 0x1234);
    pvcs_fixture::put_length(bytes, 5, true);
    pvcs_fixture::put_length(bytes, 0x01020304);
    byte_input input(bytes);
    uint32_t n;
    ASSERT_EQ(read_length(input.in, 'F', n), 0);
    EXPECT_EQ(n, 0x1234u);
    ASSERT_EQ(read_length(input.in, 'F', n), 0);
    EXPECT_EQ(n, 5u);
    ASSERT_EQ(read_length(input.in, 'F', n), 0);
    EXPECT_EQ(n, 0x01020304u);
    // The stream is now used up, so the fourth call finds none of the two bytes that a length
    // field has at least.
    rcs_testing::captured_stream capture(diag_set_stream);
    EXPECT_EQ(read_length(input.in, 'F', n), -1);
    EXPECT_EQ(capture.take(), "birrow: t.arc: record type 'F' sought 2 bytes; got 0\n");
}

TEST(VersionOrder, ComparesFieldByField)
{
    // The size of the result is the position, counted from 1, of the first field that differs, and
    // its sign tells which number is lower. Fields compare as numbers, so 1.10 is above 1.9 with
    // result 2; a number that ends early is lower at the first field it lacks, so 1.2 against
    // 1.2.1 gives -3.
    const struct {
        const char *a, *b;
        int result;
    } cases[] = {
        {"1.2", "1.2", 0},    {"1.2", "1.3", -2},    {"1.10", "1.9", 2},         {"2.1", "1.9", 1},
        {"1.2", "1.2.1", -3}, {"1.2.1.1", "1.2", 3}, {"1.2.1.1", "1.2.2.1", -3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compare_version_fields(c.a, c.b), c.result) << c.a << " " << c.b;
}

// Writes a list of nodes as text, each number followed by a space and its children in parentheses
// before that space, so that one string comparison covers both nesting and order.
std::string tree_shape(const std::vector<std::unique_ptr<pvcs_revision>> &list)
{
    std::string s;
    for (const auto &n : list) {
        s += n->number;
        if (!n->children.empty())
            s += "(" + tree_shape(n->children) + ")";
        s += " ";
    }
    return s;
}

TEST(RevisionTree, TrunkDescendsBranchesAscendAncestorsAreMade)
{
    pvcs_archive a;
    for (const char *n : {"1.1", "1.3", "1.2", "1.2.2.1", "1.2.1.2", "1.2.1.1", "1.4.1.1", "2.1", "1.10"})
        add_revision(a, n);
    // Adding does not settle the order; the trunk runs from high to low and branches from low to
    // high only after this call. The indexes used below rely on it: 1.4 is at 2 and 1.2 at 4.
    order_revision_tree(a);
    EXPECT_EQ(tree_shape(a.revisions),
              "2.1 1.10 1.4(1.4.1(1.4.1.1 ) ) 1.3 1.2(1.2.1(1.2.1.1 1.2.1.2 ) 1.2.2(1.2.2.1 ) ) 1.1 ");
    // The missing trunk revision of a branch is an empty node.
    EXPECT_EQ(a.revisions[2]->kind, text_kind::kNone);
    EXPECT_FALSE(a.revisions[2]->date);
    // The same number selects the same node.
    EXPECT_EQ(&add_revision(a, "1.2.1.2"), a.revisions[4]->children[0]->children[1].get());
}

TEST(CleanText, WordsIdentifiersOwnersAndLineEnds)
{
    // Separators turn into spaces one for one, so the comma and the space after it leave two
    // spaces.
    std::string access = "ann, bob;carl";
    clean_words(access);
    EXPECT_EQ(access, "ann  bob carl");
    // Words keep the length of the whole text: a leading digit and characters such as ':' become
    // underscores, and the two characters past the 30th of the long word become spaces.
    std::string words = "1x a:b@c " + std::string(32, 'z');
    clean_words(words);
    EXPECT_EQ(words, "_x a_b_c " + std::string(30, 'z') + "  ");
    // An identifier is a single name, so its space becomes an underscore too, and what exceeds 30
    // characters is cut off instead of blanked.
    std::string label = "1st release";
    clean_identifier(label);
    EXPECT_EQ(label, "_st_release");
    std::string long_label(40, 'q');
    clean_identifier(long_label);
    EXPECT_EQ(long_label, std::string(30, 'q'));
    // Owner bytes end in a NUL. Blanks and the dot are dropped rather than replaced, and when
    // nothing usable remains, as with " 12 ;", the author is "unknown".
    EXPECT_EQ(clean_owner(std::string("  j.smith\0", 10)), "jsmith");
    EXPECT_EQ(clean_owner(std::string(" 12 ;\0", 6)), "unknown");
    EXPECT_EQ(clean_owner(std::string("_x!~\"`y\0", 8)), "_x!~\"`y");
    // Only a carriage return directly before a line feed goes; the one inside "b\rc" and the one
    // at the very end stay.
    std::string text = "a\r\nb\rc\r\n\r";
    drop_carriage_returns(text);
    EXPECT_EQ(text, "a\nb\rc\n\r");
}

TEST(Dates, CenturySettingChoosesTheYearForm)
{
    // Packs a date the DOS way: years since 1980 from bit 9 up, the month in bits 5 to 8, the day
    // in the low five bits. 1995.06.15 gives 15 * 512 + 6 * 32 + 15 = 7887.
    auto word = [](int y, int mo, int d) { return static_cast<unsigned>(((y - 1980) << 9) | (mo << 5) | d); };
    // Hours from bit 11, minutes from bit 5, and seconds in steps of two, so 21 stands for 42
    // seconds and the time is 13:05:42.
    unsigned t = (13u << 11) | (5u << 5) | 21u;
    EXPECT_EQ(pvcs_date_text(word(1995, 6, 15), t, true), "1995.06.15.13.05.42");
    EXPECT_EQ(pvcs_date_text(word(1995, 6, 15), t, false), "95.06.15.13.05.42");
    // From 2000 on the year keeps its four digits even with century off.
    EXPECT_EQ(pvcs_date_text(word(2003, 1, 2), 0, false), "2003.01.02.00.00.00");
    EXPECT_EQ(pvcs_date_text(word(2003, 1, 2), 0, true), "2003.01.02.00.00.00");
}

TEST_F(Reader, ArchiveWideRecords)
{
    writer w;
    w.work_name("dir\\hello.c").comment_leader(" * ").access("ann, bob;carl").flags(true, true);
    w.description("line one\r\nline two\r\n");
    w.label("1st", "1.1").label("rel2", "1.2").lock("bob", "1.2").lock("ann", "1.1");
    // Records that the reader knows but does not use. The '@' record has no length field, just 11
    // bytes of body, so a wrong size here would put the reader out of step for the revision that
    // follows.
    w.record('A', "skipped").raw(std::string("@") + std::string(11, 'x'));
    w.raw(one_revision("1.1", "text\n"));
    pvcs_archive a;
    read_outcome r = read_bytes(w.bytes, a);
    ASSERT_EQ(r.result, 0) << r.err;
    // Skipping a known type is silent, unlike an unknown one, which gets a warning.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(*a.work_name, "dir\\hello.c");
    EXPECT_EQ(a.comment, " * ");
    EXPECT_EQ(a.access, "ann  bob carl");
    EXPECT_TRUE(a.strict);
    EXPECT_TRUE(a.read_only);
    EXPECT_EQ(a.description, "line one\nline two\n");
    // Labels and locks come out in the reverse of their order in the archive: rel2 was written
    // last and is first here. The label "1st" has also been cleaned to "_st".
    ASSERT_EQ(a.labels.size(), 2u);
    EXPECT_EQ(a.labels[0].name, "rel2");
    EXPECT_EQ(a.labels[1].name, "_st");
    ASSERT_EQ(a.locks.size(), 2u);
    EXPECT_EQ(a.locks[0].name, "ann");
    EXPECT_EQ(*a.locks[0].revision, "1.1");
    free_pvcs_archive(a);
}

TEST_F(Reader, LongLogAndDescriptionAreReadWhole)
{
    // Both sizes exceed what a 15-bit or 16-bit length can hold, so they need the four-byte length
    // field. The line end after 70000 bytes shows that carriage returns are dropped that far into
    // the text as well.
    std::string log(70000, 'l'), desc(100000, 'd');
    log += "\r\nend";
    writer w;
    w.work_name("a.c").description(desc);
    w.revision("1.1").date({}).owner("ann").log(log).full_text("x\n");
    pvcs_archive a;
    read_outcome r = read_bytes(w.bytes, a);
    ASSERT_EQ(r.result, 0) << r.err;
    EXPECT_EQ(a.description, desc);
    EXPECT_EQ(a.revisions[0]->log, std::string(70000, 'l') + "\nend");
}

TEST_F(Reader, RepeatedVersionRecordsUpdateOneRevision)
{
    writer w;
    w.work_name("a.c").revision("1.1").date({}).owner("ann").log("first").full_text("x\n");
    // A second version record for 1.1 selects the existing node. The new owner and log replace the
    // old ones, while the date and text read earlier remain, so the revision is still complete.
    w.revision("1.1").owner("  j.smith").log("second");
    pvcs_archive a;
    ASSERT_EQ(read_bytes(w.bytes, a).result, 0);
    ASSERT_EQ(a.revisions.size(), 1u);
    EXPECT_EQ(*a.revisions[0]->author, "jsmith");
    EXPECT_EQ(a.revisions[0]->log, "second");
}

// One delta and the archive flags that reading it must set.
struct scan_case {
    const char *label;
    delta_ops ops;
    bool out_of_order, binary, unaligned;
};

TEST_F(Reader, DeltaPrescanSetsTheModeFlags)
{
    // Line starts are at offsets 0, 4 and 8, and the end is at 14. The delta operations below give
    // a byte count or offset together with a line count or line number, so copy(4, 1) takes
    // "one\n" and set(8, 2) moves to "three\n".
    const std::string base = "one\ntwo\nthree\n";
    // Going back in the base makes a delta out of order, even if only an insert follows. An insert
    // is unaligned when it leaves a line open before more text or when its line count is wrong,
    // and so is a copy or move that splits a line; an open line at the very end is accepted.
    const scan_case cases[] = {
        {"in order", delta_ops().copy(4, 1).set(8, 2).insert("new\n").copy(6, 1).end(), false, false, false},
        {"moved block", delta_ops().set(8, 2).copy(6, 1).set(0, 0).copy(4, 1).end(), true, false, false},
        {"insert behind copy", delta_ops().copy(8, 2).set(4, 1).insert("x\n").end(), true, false, false},
        {"nul in insert", delta_ops().copy(4, 1).insert(std::string("a\0b\n", 4)).end(), false, true, false},
        {"long line", delta_ops().insert(std::string(2048, 'x')).end(), false, true, false},
        {"open line then copy", delta_ops().insert("x").copy(4, 1).end(), false, false, true},
        {"open line at the end", delta_ops().copy(14, 3).insert("tail").end(), false, false, false},
        {"wrong line count", delta_ops().copy(4, 1).insert("a\nb\n", 3).end(), false, false, true},
        {"part of a line copied", delta_ops().copy(2, 0).set(4, 1).copy(4, 1).end(), false, false, true},
        {"part of a line passed over", delta_ops().copy(4, 1).set(6, 1).copy(2, 1).end(), false, false, true},
    };
    for (const scan_case &c : cases) {
        writer w;
        w.work_name("a.c").raw(one_revision("1.2", base));
        // The older trunk revision is the delta and the head 1.2 holds the full text it applies
        // to.
        w.revision("1.1").date({}).owner("ann").delta(c.ops);
        pvcs_archive a;
        read_outcome r = read_bytes(w.bytes, a);
        ASSERT_EQ(r.result, 0) << c.label << r.err;
        EXPECT_EQ(a.out_of_order, c.out_of_order) << c.label;
        EXPECT_EQ(a.binary, c.binary) << c.label;
        EXPECT_EQ(a.unaligned_insert, c.unaligned) << c.label;
        // The binary flag alone does not ask for full text mode; disorder or misalignment does.
        EXPECT_EQ(full_text_mode(a), c.out_of_order || c.unaligned) << c.label;
        free_pvcs_archive(a);
    }
}

TEST_F(Reader, FullTextBelowTheHeadNeedsFullTextMode)
{
    writer w;
    // Revision 1.1 has its own text where a delta would be usual, which leaves no stored delta to
    // carry over for it.
    w.work_name("a.c").raw(one_revision("1.2", "b\n")).raw(one_revision("1.1", "a\n"));
    pvcs_archive a;
    ASSERT_EQ(read_bytes(w.bytes, a).result, 0);
    EXPECT_TRUE(a.full_text_below_head);
    EXPECT_TRUE(full_text_mode(a));
}

// An input with the exact messages it must give. The result is kept apart because some of these
// inputs only cause a message and are still read successfully.
struct bad_case {
    const char *label;
    std::string bytes;
    std::string err;
    int result;
};

TEST_F(Reader, BadInputGetsItsMessage)
{
    writer rev;
    // A version record alone, so that a case can append a damaged record to a revision already
    // begun.
    rev.revision("1.1");
    const std::string b11 = rev.bytes;
    const std::string good = one_revision("1.1", "x\n");
    // Puts a delta for 1.1 under a sound head 1.2, so that the delta itself is the only thing that
    // can go wrong.
    auto delta_rev = [&](const delta_ops &ops) {
        writer w;
        w.raw(one_revision("1.2", "one\ntwo\n")).revision("1.1").date({}).owner("ann").delta(ops);
        return with_header(w.bytes);
    };
    // An unknown type in the first record means the input is no archive, while the same type later
    // is skipped with a warning. Literals are split after hex escapes because a following letter
    // such as 'a' would be read as another hex digit, and their sizes are given because they
    // contain NUL bytes.
    const bad_case cases[] = {
        {"compressed", std::string("\x1f\x9d\x90", 3) + "abc", "birrow: t.arc: not a PVCS archive\n", -1},
        {"SCCS history", "\001h12345\n\001s 00001/00000/00000\n", "birrow: t.arc: not a PVCS archive\n", -1},
        {"archive", "head\t1.1;\naccess;\n", "birrow: t.arc: not a PVCS archive\n", -1},
        {"empty", "", "birrow: t.arc: not a PVCS archive\n", -1},
        {"later unknown type", with_header(good) + writer().record('z', "abc").bytes,
         "birrow warning: unrecognized record type 'z' skipped\n", 0},
        {"NUL type first", std::string("\0\0\0", 3), "birrow: t.arc: not a PVCS archive\n", -1},
        {"later NUL type", with_header(good) + std::string("\0\0\0", 3),
         "birrow warning: unrecognized record type '\\000' skipped\n", 0},
        {"date first", with_header(writer().date({}).bytes),
         "birrow: t.arc: checkin date before version no.\n", -1},
        {"log first", with_header(writer().log("x").bytes), "birrow: t.arc: log message before version no.\n",
         -1},
        {"delta first", with_header(writer().delta(delta_ops().end()).bytes),
         "birrow: t.arc: delta text before version no.\n", -1},
        {"text first", with_header(writer().full_text("x").bytes),
         "birrow: t.arc: version text before version no.\n", -1},
        {"owner first", with_header(writer().owner("x").bytes), "birrow: owner name before version no.\n",
         -1},
        {"no revisions", with_header(""), "birrow: t.arc: no revisions!?\n", -1},
        {"no working name", good, "birrow: t.arc: no working file name!\n", -1},
        {"short body",
         with_header(b11 +
                     std::string("E\x00\x0a"
                                 "abc",
                                 6)),
         "birrow: t.arc: record type 'E' sought 10 bytes; got 3\n", -1},
        {"skip past end",
         with_header(good) +
             std::string("A\x00\x09"
                         "ab",
                         5),
         "birrow: t.arc: could not skip over 'A' record\n", -1},
        {"odd version length", with_header(std::string("B\x00\x04\x03\x00\x01\x00", 7)),
         "birrow: file t.arc: unusable version number length 3\n", -1},
        {"odd field count", with_header(writer().version({1, 1, 1}).bytes),
         "birrow: t.arc: unusable revision number 1.2.2\n", -1},
        {"unknown edit", delta_rev(delta_ops().raw("x").end()),
         "birrow: t.arc: unknown edit found in rev 1.1\n", -1},
        {"delta past its record", delta_rev(delta_ops().copy(4, 1)),
         "birrow: t.arc: delta of rev 1.1 runs past the end of its record\n", -1},
        {"insert past its record",
         delta_rev(delta_ops().raw(std::string("i\x00\x10\x00\x01"
                                               "ab",
                                               7))),
         "birrow: t.arc: scanning over insert in rev 1.1\n", -1},
        {"revision without text", with_header(good + writer().revision("1.2").date({}).bytes),
         "birrow: t.arc: no text for rev 1.2\n", -1},
        {"missing trunk ancestor",
         with_header(good + writer().revision("1.2.1.1").date({}).full_text("y\n").bytes),
         "birrow: t.arc: no text for rev 1.2\n", -1},
        {"head as delta", with_header(writer().revision("1.1").date({}).delta(delta_ops().end()).bytes),
         "birrow: t.arc: no base text for the delta of rev 1.1\n", -1},
        {"no date", with_header(writer().revision("1.1").full_text("x\n").bytes),
         "birrow: t.arc: no check-in date for rev 1.1\n", -1},
        {"label without revision",
         with_header(good) +
             std::string("S\x00\x05\x02"
                         "a\x00\x01\x00",
                         8),
         "birrow: file t.arc: unusable version number length 1\n", 0},
    };
    for (const bad_case &c : cases) {
        pvcs_archive a;
        read_outcome r = read_bytes(c.bytes, a);
        EXPECT_EQ(r.result, c.result) << c.label;
        EXPECT_EQ(r.err, c.err) << c.label;
        // A failed reading may already have stored revisions, so the archive is released here
        // whatever the result.
        free_pvcs_archive(a);
    }
}

} // namespace
