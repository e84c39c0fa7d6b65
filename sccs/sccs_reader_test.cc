// The header reader, the revision mapping and the deltatext builder on
// small SCCS texts converted in memory: every structural message, and the
// archive text of the cases that convert.
#include <gtest/gtest.h>

#include "sccs/sccs_revision.h"
#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

// A header holding one delta and nothing after its table. "^A" stands for the single control byte
// that sccs_text puts in its place. With no user list, description or body, a case can append the
// next section and stop wherever it wants the reader to fail.
const std::string kDelta11 = "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ac c\n^Ae\n";
// What a table needs to become a whole file: an empty user list, an empty description and a body
// whose one line x belongs to serial 1. A table put before it must therefore have a delta with
// serial 1 if the body is to be reached.
const std::string kTail = "^Au\n^AU\n^At\n^AT\n^AI 1\nx\n^AE 1\n";

// One input that must be refused, with its one expected error. The three tables below share it, so
// header, mapping and body faults go through the same checks.
struct failure_case {
    // Added to the output when the message comparison fails, since the parameter index in the test
    // name does not tell which fault was tried.
    const char *label;
    std::string sccs;
    std::string message; // after "tolmach: ", without the final newline
};

class ReaderFailure : public testing::TestWithParam<failure_case> { };

// The whole error text is compared, not searched, so a case also fails when a warning or a second
// error comes with the expected one. An input for these tables must therefore have just the one
// fault that its label names.
TEST_P(ReaderFailure, ReportsOneErrorNamingTheFile)
{
    const failure_case &c = GetParam();
    memory_result r = convert_memory(sccs_text(c.sccs));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err, "tolmach: " + c.message + "\n") << c.label;
}

// The cases follow the header from top to bottom, many cutting it off one line later than the
// last, so the list of letters in the "missing control" message shrinks as lines are accepted. The
// long date has 2045 digits, which alone would fit in the 2048 characters of an archive word;
// joined to its eight-character time it comes to 2054. The entry for a d flag that names no delta
// ends its message with its own newline, so a blank line is expected after it.
const failure_case kHeaderFaults[] = {
    {"empty file", "", "input file s.test not in SCCS format"},
    {"text only", "just\ntext\n", "input file s.test not in SCCS format"},
    {"checksum only", "^Ah12\n", "bad input file s.test"},
    {"statistics then no d line", "^Ah1\n^As 1\n^Ac x\n", "missing control d line in SCCS file s.test"},
    {"statistics at the end", "^As 1\n", "bad input file s.test"},
    {"d line ends after the user", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe\n",
     "unexpected end of control d line in SCCS file s.test"},
    {"d line ends after the type", "^As 1/0/0\n^Ad D",
     "unexpected end of control d line in SCCS file s.test"},
    {"date longer than an archive word",
     "^As 1/0/0\n^Ad D 1.1 " + std::string(2045, '9') + " 00:00:00 joe 1 0\n",
     "bad control d line in SCCS file s.test"},
    {"letter in the serial", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1x 0\n",
     "bad control d line in SCCS file s.test"},
    {"letter in the predecessor", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0x\n",
     "bad control d line in SCCS file s.test"},
    {"serial beyond 16 bits", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 70000 0\n",
     "bad control d line in SCCS file s.test"},
    {"date without time", "^As 1/0/0\n^Ad D 1.1 93/01/01\n", "bad control d line in SCCS file s.test"},
    {"time not a digit", "^As 1/0/0\n^Ad D 1.1 93/01/01 x0:00:00 joe 1 0\n",
     "bad control d line in SCCS file s.test"},
    {"end after d line", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n",
     "missing control i, x, g, m, c or e line in SCCS file s.test"},
    {"end after i line", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ai 2\n",
     "missing control x, g, m, c or e line in SCCS file s.test"},
    {"end after x line", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ax 2\n",
     "missing control g, m, c or e line in SCCS file s.test"},
    {"end after g line", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ag 2\n",
     "missing control m, c or e line in SCCS file s.test"},
    {"end after m line", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Am 7\n",
     "missing control m, c or e line in SCCS file s.test"},
    {"end after c line", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ac 7\n",
     "missing control c or e line in SCCS file s.test"},
    {"no e line", "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ac 7\n^At\n",
     "missing control e line in SCCS file s.test"},
    {"end after the table", kDelta11, "bad input file s.test"},
    {"user list never ends", kDelta11 + "^Au\nann\n", "missing username in SCCS file s.test"},
    {"user list ends wrongly", kDelta11 + "^Au\nann\n^At\n", "missing control U line in SCCS file s.test"},
    {"user list name no archive can hold", kDelta11 + "^Au\nann\nbo@b\n^AU\n",
     "bad username in SCCS file s.test"},
    {"user list name longer than an archive word",
     kDelta11 + "^Au\nann\n" + std::string(2049, 'b') + "\n^AU\n", "bad username in SCCS file s.test"},
    {"blank last user line", kDelta11 + "^Au\n   ", "bad username in SCCS file s.test"},
    {"end before flags", kDelta11 + "^Au\n^AU\n", "missing control f or t line in SCCS file s.test"},
    {"flag without letter", kDelta11 + "^Af \n", "bad control f line in SCCS file s.test"},
    {"d flag cut off", kDelta11 + "^Af d", "unexpected end of d flag line in SCCS file s.test"},
    {"d flag of three fields", kDelta11 + "^Af d 1.2.3\n", "bad revision in d flag in SCCS file s.test"},
    {"empty d flag", kDelta11 + "^Af d \n", "bad revision in d flag in SCCS file s.test"},
    {"end after a flag", kDelta11 + "^Af x\n", "missing control f or t line in SCCS file s.test"},
    {"no t line", kDelta11 + "^Af x\n^AT\n", "expecting control t line in SCCS file s.test"},
    {"description never ends", kDelta11 + "^At\ntext\n", "missing comment in SCCS file s.test"},
    {"description ends wrongly", kDelta11 + "^At\n^Ae\n", "missing control T line in SCCS file s.test"},
    {"d flag names no delta", kDelta11 + "^Au\n^AU\n^Af d 1.2\n^At\n^AT\n^AI 1\nx\n^AE 1\n",
     "bad default revision in d flag in SCCS file s.test\n"},
};

// The generated test names carry the index of the case, so an entry put in the middle of a table
// renumbers the ones after it. The label is the steadier way to find a case.
INSTANTIATE_TEST_SUITE_P(Header, ReaderFailure, testing::ValuesIn(kHeaderFaults));

// One table entry of type D without comment lines, so its log comes out as the empty log message.
// Tables are written newest first, as SCCS keeps them, so a call for a higher serial stands to the
// left of one for a lower serial. A pred of 0 means no predecessor.
std::string delta(const char *sid, int serial, int pred)
{
    return "^As 1/0/0\n^Ad D " + std::string(sid) + " 93/01/01 00:00:00 joe " + std::to_string(serial) + " " +
        std::to_string(pred) + "\n^Ae\n";
}

// Branch deltas each with two children, the older one starting a branch
// of its own: every level makes the archive number four characters longer.
std::string nested_branches(int levels)
{
    std::string table;
    // These second children must stand before the chain in the table. children_by_serial keeps
    // table order and number_branch_children lets the first child continue the branch, which
    // pushes the chain delta into a nested one. With the loops swapped the chain would only count
    // up its last field and the numbers would stay short.
    for (int i = levels; i >= 1; --i)
        table += delta("1.1.1.2", levels + 1 + i, i + 1);
    // Each delta here is the predecessor of the next higher serial, and the lowest, serial 2,
    // hangs on trunk delta 1.1. The repeated SIDs do no harm: check_trunk looks for equal numbers
    // among trunk deltas only.
    for (int i = levels; i >= 1; --i)
        table += delta("1.1.1.1", i + 1, i);
    return table + delta("1.1", 1, 0) + kTail;
}

// Each case reaches a different check or a different way into one, and the order of checks in
// map_revisions decides the message. With 520 levels the number passes 2048 characters at level
// 512, where 3 + 4 * 512 is 2051. For the repeated trunk SID, lowest_trunk must choose the older
// of the two equal deltas, serial 1; choosing serial 2 would report a branch as the lowest
// revision instead. The messages about a serial that is not unique come from the reader, before
// any mapping.
const failure_case kMappingFaults[] = {
    {"archive numbers beyond a word", nested_branches(520),
     "branches nest too deeply for archive revision numbers in SCCS file s.test"},
    {"three-field SID", delta("1.2.3", 2, 1) + delta("1.1", 1, 0) + kTail,
     "bad revision number in SCCS file s.test"},
    {"field beyond 16 bits", delta("1.70000", 2, 1) + delta("1.1", 1, 0) + kTail,
     "bad revision number in SCCS file s.test"},
    {"branch deltas only", delta("1.1.1.1", 1, 0) + kTail, "no trunk revisions in SCCS file s.test"},
    {"branch below the lowest trunk", delta("1.1", 2, 0) + delta("1.1.1.1", 1, 0) + kTail,
     "SCCS file s.test has a branch as the lowest revision"},
    {"trunk grown from a branch", delta("1.2", 3, 2) + delta("1.1.1.1", 2, 1) + delta("1.1", 1, 0) + kTail,
     "trunk revision cannot be child of branch in SCCS file s.test"},
    {"predecessor names no delta", delta("1.2", 2, 9) + delta("1.1", 1, 0) + kTail,
     "predecessor of SCCS revision 1.2 names no delta in SCCS file s.test"},
    {"second root", delta("1.2", 2, 0) + delta("1.1", 1, 0) + kTail,
     "SCCS revision 1.2 does not descend from the lowest trunk revision in SCCS file s.test"},
    {"predecessor newer than its child", delta("1.3", 3, 1) + delta("1.2", 2, 3) + delta("1.1", 1, 0) + kTail,
     "SCCS revision 1.2 does not descend from the lowest trunk revision in SCCS file s.test"},
    {"serial repeated with another predecessor",
     delta("1.2", 2, 1) + delta("1.2", 2, 0) + delta("1.1", 1, 0) + kTail,
     "serial number of SCCS revision 1.2 is not unique in SCCS file s.test"},
    {"serial repeated with another type",
     delta("1.2", 2, 1) + "^As 1/0/0\n^Ad R 1.2 93/01/01 00:00:00 joe 2 1\n^Ae\n" + delta("1.1", 1, 0) +
         kTail,
     "serial number of SCCS revision 1.2 is not unique in SCCS file s.test"},
    {"trunk SID twice", delta("1.1", 2, 1) + delta("1.1", 1, 0) + kTail,
     "trunk revision 1.1 occurs twice in SCCS file s.test"},
    {"serial twice", delta("1.2", 1, 0) + delta("1.1", 1, 0) + kTail,
     "serial number of SCCS revision 1.1 is not unique in SCCS file s.test"},
    {"serial zero", delta("1.1", 0, 0) + kTail, "SCCS revision 1.1 has serial number 0 in SCCS file s.test"},
    {"lowest trunk with a predecessor", delta("1.2", 2, 1) + delta("1.1", 1, 2) + kTail,
     "lowest trunk revision 1.1 has a predecessor in SCCS file s.test"},
};

INSTANTIATE_TEST_SUITE_P(Mapping, ReaderFailure, testing::ValuesIn(kMappingFaults));

// A sound trunk of two deltas with everything up to the end of the description, but no body.
// Header and mapping succeed on it, so what a case appends decides the outcome.
const std::string kHeadAndOne = delta("1.2", 2, 1) + delta("1.1", 1, 0) + "^Au\n^AU\n^At\n^AT\n";

// Every fault here gives the same message, naming the head 1.2 and the archive file and not the
// line at fault. The label is thus the one thing that tells these cases apart when one of them
// fails.
const failure_case kBodyFaults[] = {
    {"text outside any block", kHeadAndOne + "x\n", "unable to write text for revision 1.2 in file rcs/test"},
    {"unknown control line", kHeadAndOne + "^AI 1\n^AZ 1\n^AE 1\n",
     "unable to write text for revision 1.2 in file rcs/test"},
    {"end of a block never opened", kHeadAndOne + "^AI 1\nx\n^AE 2\n",
     "unable to write text for revision 1.2 in file rcs/test"},
    {"end without a serial", kHeadAndOne + "^AI 1\nx\n^AE\n",
     "unable to write text for revision 1.2 in file rcs/test"},
    {"block of an unknown serial", kHeadAndOne + "^AI 1\n^AI 7\nx\n^AE 7\n^AE 1\n",
     "unable to write text for revision 1.2 in file rcs/test"},
    {"block inside a block of the same delta",
     kHeadAndOne + "^AI 1\n^AI 2\nx\n^AD 2\ny\n^AE 2\n^AE 2\n^AE 1\n",
     "unable to write text for revision 1.2 in file rcs/test"},
    {"end with nothing open", kHeadAndOne + "^AE 1\n",
     "unable to write text for revision 1.2 in file rcs/test"},
    // The head is fine; the reverse delta's look-ahead meets the fault.
    {"fault inside the target's block", kHeadAndOne + "^AI 1\n^AI 2\nx\n^AQ\n^AE 2\n^AE 1\n",
     "unable to write text for revision 1.2 in file rcs/test"},
};

INSTANTIATE_TEST_SUITE_P(Body, ReaderFailure, testing::ValuesIn(kBodyFaults));

TEST(Reader, HeaderFieldsAsTheArchiveShowsThem)
{
    // Blank MR and comment lines before the first text are dropped, while one between two texts
    // stays as an empty line. Carriage returns and leading blanks go too. Of the user list, the
    // numeric entry 42 and the blank line are left out, "bob x" is cut to its first word, and the
    // names come out in reverse order.
    std::string sccs = "^As 1/0/0\n^Ad D 1.1 93/05/17 10:20:30 joe 1 0\n"
                       "^Am\n^Am   \n^Am first mr\r\n^Am\n^Am last\n"
                       "^Ac\n^Ac   \n^Ac  one\r\n^Ac\n^Ac two\n"
                       "^Ae\n^Au\nann\n  42\nbob x\n\n^AU\n^Af q\n^At\n\n  desc line\r\n\nmore\n^AT\n"
                       "^AI 1\nbody\n^AE 1\n";
    memory_result r = convert_memory(sccs_text(sccs));
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.archive,
              "head     1.1;\nbranch   ;\naccess   bob ann;\nsymbols  ;\nlocks    ;\n"
              "comment  @ * @;\n\n\n1.1\ndate     93.05.17.10.20.30;  author joe;  state Exp;\n"
              "branches ;\nnext     ;\n\n\ndesc\n@desc line\n\nmore\n@\n\n\n1.1\nlog\n"
              "@MR numbers:\nfirst mr\n\nlast\n\none\n\ntwo\n@\ntext\n@body\n@\n");
}

TEST(Reader, EmptyDeltaTableGivesArchiveWithoutRevisions)
{
    // map_revisions must return early for an empty table; going on, it would find no lowest trunk
    // delta and refuse the file. The empty second argument gives the empty comment leader, and the
    // third asks for strict locking. The error text is printed on failure but not compared.
    memory_result r = convert_memory(sccs_text("^Ah0\n^Au\n^AU\n^At\nabout\n^AT\n"), "", true);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.archive,
              "head     ;\nbranch   ;\naccess   ;\nsymbols  ;\nlocks    ; strict;\n"
              "comment  @@;\n\n\n\ndesc\n@about\n@\n");
}

TEST(Reader, DeltaListsConvertWithoutAWord)
{
    // The i, x and g lines appear in the order in which the reader accepts them, and the i line of
    // 1.2 has no serial at all. None of this may produce a message, hence the comparison with an
    // empty error text.
    std::string sccs = "^As 1/0/0\n^Ad D 1.3 93/01/01 00:00:00 joe 3 2\n^Ai 1\n^Ax 2\n^Ag 1\n^Ae\n"
                       "^As 1/0/0\n^Ad D 1.2 93/01/01 00:00:00 joe 2 1\n^Ai\n^Ae\n" +
        delta("1.1", 1, 0) + "^Au\n^AU\n^At\n^AT\n^AI 1\nx\n^AE 1\n";
    memory_result r = convert_memory(sccs_text(sccs));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.err, "");
}

// A user name that no archive word can hold is made one, with a warning;
// the rest of the d line is read as usual.
TEST(Reader, UserNamesMadeArchiveWords)
{
    // An empty user leaves two blanks in a row on the d line, so the reader must see an empty
    // field there and not take the serial 2 for the name. Each character an archive word cannot
    // hold becomes one underscore, and 2049 characters are cut to 2048. The same kinds of name in
    // the user list are errors, as the header cases show.
    const struct {
        std::string user, author;
    } cases[] = {
        {"", "unknown"},
        {"j;oe", "j_oe"},
        {"a@b,c:d\x7f", "a_b_c_d_"},
        {std::string(2049, 'j'), std::string(2048, 'j')},
    };
    for (const auto &c : cases) {
        std::string sccs = "^As 1/0/0\n^Ad D 1.2 93/01/01 00:00:00 " + c.user + " 2 1\n^Ae\n" +
            delta("1.1", 1, 0) + "^Au\n^AU\n^At\n^AT\n^AI 1\nx\n^AE 1\n";
        memory_result r = convert_memory(sccs_text(sccs));
        EXPECT_TRUE(r.ok) << r.err;
        // The search starts at the revision number because 1.1 also has an author, joe, and a
        // search for the author alone would not tell whose it is.
        EXPECT_NE(r.archive.find("\n1.2\ndate     93.01.01.00.00.00;  author " + c.author + ";"),
                  std::string::npos)
            << c.author;
        EXPECT_EQ(r.err,
                  "tolmach warning: user name of SCCS revision 1.2 written as " + c.author +
                      " in SCCS file s.test\n");
    }
}

// A stored checksum that does not match draws a warning; the file is
// converted all the same.
TEST(Reader, ChecksumMismatchWarns)
{
    std::string sccs = sccs_text("^Ah00000\n" + delta("1.1", 1, 0) + "^Au\n^AU\n^At\n^AT\n^AI 1\nx\n^AE 1\n");
    const std::string warning = "tolmach warning: checksum of SCCS file s.test does not match its contents\n";
    // The first line, "^Ah00000" with its newline, is 8 bytes once "^A" is a single byte, so
    // substr(8) leaves the rest of the file for a new first line. The last case shows that a
    // checksum that is no number is treated like one that does not match.
    const std::pair<std::string, std::string> cases[] = {
        {with_checksum(sccs), ""},
        {sccs, warning},
        {sccs_text("^Ahx\n") + sccs.substr(8), warning},
    };
    for (const auto &[text, err] : cases) {
        memory_result r = convert_memory(text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.err, err);
    }
}

TEST(Reader, DefaultRevisionAndUnchangedRevision)
{
    // Neither block in the body belongs to serial 2, so 1.1 and 1.2 have the same text. The d flag
    // names the default revision and must match a delta of the table.
    std::string sccs = "^As 1/0/0\n^Ad D 1.2 93/01/01 00:00:00 joe 2 1\n^Ae\n" + delta("1.1", 1, 0) +
        "^Au\n^AU\n^Af d 1.1\n^Af j\n^At\n^AT\n^AI 1\nx\n^AE 1\n";
    // Strict locking is asked for here, yet the j flag in the file wins: the locks line expected
    // below has no "strict".
    memory_result r = convert_memory(sccs_text(sccs), " * ", true);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_NE(r.archive.find("branch   1.1;\n"), std::string::npos);
    EXPECT_NE(r.archive.find("locks    ;\ncomment"), std::string::npos);
    // 1.2 changes nothing: the reverse delta to 1.1 is empty.
    EXPECT_NE(r.archive.find("\n\n1.1\nlog\n@*** empty log message ***\n@\ntext\n@@\n"), std::string::npos)
        << r.archive;
}

TEST(Reader, VerboseMappingLines)
{
    std::string sccs = delta("1.2.1.2", 5, 4) + delta("1.2.2.1", 4, 2) + delta("1.2.1.1", 3, 2) +
        delta("1.2", 2, 1) + delta("1.1", 1, 0) + "^Au\n^AU\n^At\n^AT\n^AI 1\nx\n^AE 1\n";
    memory_result r = convert_memory(sccs_text(sccs), "", false, true);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.err,
              "SCCS revision 1.2.1.2 becomes RCS revision 1.2.1.2\n"
              "SCCS revision 1.2.2.1 becomes RCS revision 1.2.1.1\n"
              "SCCS revision 1.2.1.1 becomes RCS revision 1.2.2.1\n"
              "SCCS revision 1.2 becomes RCS revision 1.2\n"
              "SCCS revision 1.1 becomes RCS revision 1.1\n");
    // A history with trunk deltas alone, all on one line, needs no new numbers, so one note
    // replaces the list of mappings.
    memory_result trunk = convert_memory(sccs_text(kHeadAndOne + "^AI 1\nx\n^AE 1\n"), "", false, true);
    EXPECT_EQ(trunk.err, "SCCS revision numbers preserved in RCS file\n");
}

TEST(Reader, BranchDeltaWithTwoChildrenNestsTheOlder)
{
    std::string sccs = delta("1.1.2.1", 4, 2) + delta("1.1.1.2", 3, 2) + delta("1.1.1.1", 2, 1) +
        delta("1.1", 1, 0) + "^Au\n^AU\n^At\n^AT\n^AI 1\nx\n^AE 1\n";
    memory_result r = convert_memory(sccs_text(sccs), "", false, true);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_NE(r.err.find("SCCS revision 1.1.2.1 becomes RCS revision 1.1.1.2\n"), std::string::npos);
    EXPECT_NE(r.err.find("SCCS revision 1.1.1.2 becomes RCS revision 1.1.1.1.1.1\n"), std::string::npos);
    EXPECT_NE(r.archive.find("\n1.1.1.1\ndate     93.01.01.00.00.00;  author joe;  state Exp;\n"
                             "branches 1.1.1.1.1.1;\nnext     1.1.1.2;\n"),
              std::string::npos);
}

// Trunk deltas that do not go on with the trunk (made from a revision
// that already had a later trunk successor, or numbered below their
// predecessor) start branches after the predecessor's own branches, with
// their trunk descendants; the trunk goes on through the highest SID.
TEST(Reader, ForkingTrunkBecomesBranches)
{
    const struct {
        const char *label;
        std::string table;
        std::string err; // verbose mapping and warnings
    } cases[] = {
        {"two trunk children", delta("1.3", 3, 1) + delta("1.2", 2, 1) + delta("1.1", 1, 0),
         "tolmach warning: trunk of SCCS file s.test forks at revision 1.1: SCCS revision 1.2 becomes RCS "
         "revision 1.1.1.1\n"
         "SCCS revision 1.3 becomes RCS revision 1.3\nSCCS revision 1.2 becomes RCS revision 1.1.1.1\n"
         "SCCS revision 1.1 becomes RCS revision 1.1\n"},
        {"successor numbered below", delta("1.2", 3, 2) + delta("1.3", 2, 1) + delta("1.1", 1, 0),
         "tolmach warning: trunk of SCCS file s.test forks at revision 1.3: SCCS revision 1.2 becomes RCS "
         "revision 1.3.1.1\n"
         "SCCS revision 1.2 becomes RCS revision 1.3.1.1\nSCCS revision 1.3 becomes RCS revision 1.3\n"
         "SCCS revision 1.1 becomes RCS revision 1.1\n"},
        {"two forks after a branch, with descendants",
         delta("1.3.1.1", 8, 6) + delta("1.4", 7, 6) + delta("1.3", 6, 2) + delta("2.1", 5, 2) +
             delta("1.2.1.1", 4, 2) + delta("3.1", 3, 2) + delta("1.2", 2, 1) + delta("1.1", 1, 0),
         "tolmach warning: trunk of SCCS file s.test forks at revision 1.2: SCCS revision 1.3 becomes RCS "
         "revision 1.2.2.1\n"
         "tolmach warning: trunk of SCCS file s.test forks at revision 1.2: SCCS revision 2.1 becomes RCS "
         "revision 1.2.3.1\n"
         "SCCS revision 1.3.1.1 becomes RCS revision 1.2.2.1.1.1\nSCCS revision 1.4 becomes RCS revision "
         "1.2.2.2\n"
         "SCCS revision 1.3 becomes RCS revision 1.2.2.1\nSCCS revision 2.1 becomes RCS revision 1.2.3.1\n"
         "SCCS revision 1.2.1.1 becomes RCS revision 1.2.1.1\nSCCS revision 3.1 becomes RCS revision 3.1\n"
         "SCCS revision 1.2 becomes RCS revision 1.2\nSCCS revision 1.1 becomes RCS revision 1.1\n"},
    };
    for (const auto &c : cases) {
        memory_result r = convert_memory(sccs_text(c.table + kTail), "", false, true);
        EXPECT_TRUE(r.ok) << c.label;
        EXPECT_EQ(r.err, c.err) << c.label;
    }
}

// A second entry of a delta already in the table (same serial, SID,
// predecessor and type), as damaged copies are, is skipped with a warning
// naming its line: the archive is that of the table without it.
TEST(Reader, RepeatedEntrySkipped)
{
    const std::string first = "^As 1/0/0\n^Ad D 1.2 93/01/02 00:00:00 joe 2 1\n^Ac kept\n^Ae\n";
    const std::string warning =
        "tolmach warning: repeated entry of SCCS revision 1.2 skipped at line 6 of SCCS file s.test\n";
    // It is appended to kTail, which already has a block for serial 1, so that delta ends up with
    // two blocks of its own.
    const std::string body = "^AI 1\nx\n^AE 1\n^AI 2\ny\n^AE 2\n";
    memory_result plain = convert_memory(sccs_text(first + delta("1.1", 1, 0) + kTail + body));
    ASSERT_TRUE(plain.ok) << plain.err;
    for (const char *user : {"joe", "", "root"}) {
        // Date, user, lists and comment all differ from the first entry, and none of them makes it
        // a different delta. The empty user would draw the warning about user names if the entry
        // were kept; as it is skipped, the repeat warning has to stand alone.
        std::string repeat = "^As 1/0/0\n^Ad D 1.2 93/01/01 10:34:19 " + std::string(user) +
            " 2 1\n^Ai 1\n^Am mr\n^Ac lost\n^Ae\n";
        memory_result r = convert_memory(sccs_text(first + repeat + delta("1.1", 1, 0) + kTail + body));
        EXPECT_TRUE(r.ok) << user;
        EXPECT_EQ(r.err, warning) << user;
        EXPECT_EQ(r.archive, plain.archive) << user;
    }
}

// A statistics line that SCCS would refuse is only a warning naming its
// line: the counts are never used.
TEST(Reader, DamagedStatisticsWarn)
{
    const struct {
        const char *stats;
        bool damaged;
    } cases[] = {
        {"1/2/3", false},      {"00001/00000/00002 extra", false}, {"", true}, {"garbage", true},
        {"00001/00000", true}, {"00001/00000/0000x", true},
    };
    for (const auto &c : cases) {
        std::string sccs = "^As " + std::string(c.stats) + "\n^Ad D 1.2 93/01/01 00:00:00 joe 2 1\n^Ae\n" +
            delta("1.1", 1, 0) + kTail;
        memory_result r = convert_memory(sccs_text(sccs));
        EXPECT_TRUE(r.ok) << c.stats;
        EXPECT_EQ(r.err,
                  c.damaged
                      ? "tolmach warning: statistics of SCCS revision 1.2 damaged at line 1 of SCCS file "
                        "s.test\n"
                      : "")
            << c.stats;
    }
}

// A damaged body in which a delta changes lines that its base no longer
// holds: the lines stay out of both texts, and every script fits its base
// (the branch's deletion used to reach past the end of its base).
TEST(Reader, TargetBlockInsideLinesNeitherTextHas)
{
    // Line a is in every revision. Line x was inserted by serial 1 and lies inside deletions by
    // serials 2 and 3, so only 1.1 has it. The script from 1.2 back to 1.1 is thus "a1 1" with x,
    // and the one for serial 3 on the branch must be empty, since its base has just one line.
    const std::string body = "^Au\n^AU\n^At\n^AT\n^AI 1\na\n^AD 2\n^AD 3\nx\n^AE 3\n^AE 2\n^AE 1\n";
    memory_result r =
        convert_memory(sccs_text(delta("1.2.1.1", 3, 2) + delta("1.2", 2, 1) + delta("1.1", 1, 0) + body));
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_NE(r.archive.find("\n\n1.2.1.1\nlog\n@*** empty log message ***\n@\ntext\n@@\n"),
              std::string::npos)
        << r.archive;
    EXPECT_NE(r.archive.find("\n\n1.1\nlog\n@*** empty log message ***\n@\ntext\n@a1 1\nx\n@\n"),
              std::string::npos)
        << r.archive;
    // On the trunk the line that 1.3 deletes once more is not put back into
    // 1.2, which had deleted it already.
    r = convert_memory(sccs_text(delta("1.3", 3, 2) + delta("1.2", 2, 1) + delta("1.1", 1, 0) + body));
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_NE(r.archive.find("\n\n1.2\nlog\n@*** empty log message ***\n@\ntext\n@@\n"), std::string::npos)
        << r.archive;
}

TEST(Reader, LinesOfAnyLengthStayWhole)
{
    // The same text serves as MR, comment, description and body line, so each path that reads
    // lines is tried beyond 2048 bytes.
    std::string longtext(6000, 'x');
    longtext[2047] = '\001'; // would start a control line if the line were cut
    std::string sccs = "^As 1/0/0\n^Ad D 1.2 93/01/01 00:00:00 joe 2 1\n^Am " + longtext + "\n^Ac " +
        longtext + "\n^Ae\n" + delta("1.1", 1, 0) + "^Au\n^AU\n^At\n" + longtext + "\n^AT\n" + "^AI 1\n" +
        longtext + "\n^AE 1\n^AI 2\n" + longtext + "@\n^AE 2\n";
    memory_result r = convert_memory(sccs_text(sccs));
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_NE(r.archive.find("@MR numbers:\n" + longtext + "\n\n" + longtext + "\n@\n"), std::string::npos);
    EXPECT_NE(r.archive.find("desc\n@" + longtext + "\n@\n"), std::string::npos);
    // The second body line ends in an @, which the archive doubles inside a string.
    EXPECT_NE(r.archive.find("text\n@" + longtext + "\n" + longtext + "@@\n@\n"), std::string::npos);
    EXPECT_NE(r.archive.find("text\n@d2 1\n@\n"), std::string::npos);
}

TEST(Revision, ClassifyCompareAndIncrease)
{
    // A number with two fields is trunk and one with four or six is branch, while an odd count is
    // malformed. In "1.2.." the two empty fields still count, so it passes as a branch. A trailing
    // newline makes a number malformed, so the reader must cut it off first.
    struct {
        const char *rev;
        rev_class cls;
    } classes[] = {{"1.2", kRevTrunk},          {"10.0", kRevTrunk},         {"1.2.3.4", kRevBranch},
                   {"1.2..", kRevBranch},       {"1.2.3.4.5.6", kRevBranch}, {"1.2.3", kRevMalformed},
                   {"", kRevMalformed},         {"1", kRevMalformed},        {".1", kRevMalformed},
                   {"1.", kRevMalformed},       {"1.2a", kRevMalformed},     {"a.1", kRevMalformed},
                   {"1.2.3.4\n", kRevMalformed}};
    for (const auto &c : classes)
        EXPECT_EQ(classify_revision(c.rev), c.cls) << c.rev;
    // Fields compare as numbers: 9 is below 10, though as text it would sort after it.
    EXPECT_LT(compare_revisions("1.9", "1.10"), 0);
    EXPECT_GT(compare_revisions("2.1", "1.99"), 0);
    // Leading zeros do not count, so check_trunk would take 1.02 and 1.2 for the same trunk
    // revision.
    EXPECT_EQ(compare_revisions("1.02", "1.2"), 0);
    // When one number is the beginning of the other, the shorter is the lower.
    EXPECT_LT(compare_revisions("1.2", "1.2.1.1"), 0);
    EXPECT_GT(compare_revisions("1.2.2.1", "1.2.1.9"), 0);
    // The second field here has more digits than a 64-bit integer can hold, so the comparison must
    // not depend on converting it to one.
    EXPECT_LT(compare_revisions("1.99999999999999999999", "1.100000000000000000000"), 0);
    EXPECT_TRUE(same_field_count("1.2.1.1", "3.4.5.6"));
    EXPECT_FALSE(same_field_count("1.2", "1.2.1.1"));
    // The carry may make the field a digit longer, which matters on a branch of ten or more deltas
    // that number_branch_children counts up.
    EXPECT_EQ(increase_last_field("1.2.1.9"), "1.2.1.10");
    EXPECT_EQ(increase_last_field("1.99"), "1.100");
    // The largest 16-bit value is the last that fits. map_revisions applies this check to trunk
    // SIDs.
    EXPECT_TRUE(fields_fit("1.65535"));
    EXPECT_FALSE(fields_fit("1.65536"));
}

TEST(Dates, CenturyOfTwoDigitYears)
{
    // Years 69 to 99 keep their two digits, which an RCS archive reads as 19xx. Years 00 to 68
    // belong to the next century and must be written in full, so 68 becomes 2068 while 69 stays
    // 69.
    EXPECT_EQ(archive_date("93.05.17.10.20.30"), "93.05.17.10.20.30");
    EXPECT_EQ(archive_date("69.01.01.00.00.00"), "69.01.01.00.00.00");
    EXPECT_EQ(archive_date("68.12.31.23.59.59"), "2068.12.31.23.59.59");
    EXPECT_EQ(archive_date("00.01.01.00.00.00"), "2000.01.01.00.00.00");
    EXPECT_EQ(archive_date("26.12.21.23.54.40"), "2026.12.21.23.54.40");
    // A year that already has four digits passes through unchanged, even one in the 1900s that two
    // digits could express.
    EXPECT_EQ(archive_date("1993.05.17.10.20.30"), "1993.05.17.10.20.30");
    EXPECT_EQ(archive_date("2026.12.21.23.54.40"), "2026.12.21.23.54.40");
}

} // namespace
