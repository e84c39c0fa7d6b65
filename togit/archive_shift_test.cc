// Archives' outlines and their dates moved by whole days.
#include <gtest/gtest.h>

#include <string>

#include "togit/archive_date.h"
#include "togit/archive_outline.h"
#include "togit/archive_shift.h"
#include "togit/git_branch.h"

namespace {

// An archive as the converters write it with rcscompat: a string holding
// "date" and a ';', a branch symbol, a label and a vendor branch.
const std::string kArchive =
    "head\t1.2;\naccess;\nsymbols\n\tsccs_1_2_1:1.2.0.1 REL:1.1 vend:1.1.1;\n"
    "locks; strict;\ncomment\t@date 1.1 date; @;\nexpand\t@o@;\n\n\n"
    "1.2\ndate\t79.12.31.23.59.59;\tauthor ann;\tstate Exp;\nbranches\n\t1.2.1.1;\n"
    "next\t1.1;\n\n1.2.1.1\ndate\t2001.02.03.04.05.06;\tauthor bob;\tstate Exp;\n"
    "branches;\nnext\t;\n\n1.1\ndate\t81.06.01.00.00.00;\tauthor ann;\tstate Exp;\n"
    "branches\n\t1.1.1.1;\nnext\t;\n\n1.1.1.1\ndate\t99.12.31.23.00.00;\tauthor c;\t"
    "state Exp;\nbranches;\nnext\t;\n\n\ndesc\n@date 1.9 date@\n\n\n1.2\nlog\n@x@\ntext\n@@\n";

// The outline gives the revisions in the order of the text. The strings in kArchive hold date-like
// words, such as "date 1.1 date;", that must not be taken for a delta's date.
TEST(ArchiveShift, OutlineReadsTheAdminSectionAndTheDeltaNodes)
{
    archive_outline o;
    std::string err;
    ASSERT_TRUE(read_outline(kArchive, o, err)) << err;
    EXPECT_EQ(o.head, "1.2");
    ASSERT_EQ(o.revisions.size(), 4u);
    EXPECT_EQ(o.revisions[0].number, "1.2");
    EXPECT_EQ(o.revisions[0].date, "79.12.31.23.59.59");
    EXPECT_EQ(o.revisions[0].author, "ann");
    EXPECT_EQ(o.revisions[1].author, "bob");
    // date_at is an offset into the archive's text; 19 is the length of a date with a four-digit
    // year.
    EXPECT_EQ(kArchive.compare(o.revisions[1].date_at, 19, "2001.02.03.04.05.06"), 0);
    EXPECT_EQ(git_branch_of(o.symbols, "1.2"), "master");
    EXPECT_EQ(git_branch_of(o.symbols, "1.2.1.1"), "sccs_1_2_1");
    EXPECT_EQ(git_branch_of(o.symbols, "1.1.1.1"), "import-1.1.1");
    EXPECT_EQ(git_branch_of(o.symbols, "1.2.3.1"), "");
    EXPECT_EQ(labels_of(o.symbols), (symbol_list {{"REL", "1.1"}}));

    // In turn: nothing at all, a node that ends after its date, a string never closed, and no
    // head.
    for (const char *bad :
         {"", "head 1.1;\n1.1\ndate 79.01.01.00.00.00;", "head 1.1; comment @x", "desc @@"}) {
        EXPECT_FALSE(read_outline(bad, o, err)) << bad;
    }
}

TEST(ArchiveShift, DatesMoveByWholeDaysAcrossCenturiesAndBack)
{
    EXPECT_EQ(date_instant("70.01.01.00.00.00"), 0);
    EXPECT_EQ(date_instant("82.01.01.00.00.00"), 378691200);
    EXPECT_EQ(date_instant("2000.02.29.12.00.00"), 951825600);
    // 1999 has no 29 February, there is no month 13, and five fields are too few.
    EXPECT_EQ(date_instant("99.02.29.00.00.00"), std::nullopt);
    EXPECT_EQ(date_instant("79.13.01.00.00.00"), std::nullopt);
    EXPECT_EQ(date_instant("79.01.01.00.00"), std::nullopt);
    EXPECT_EQ(date_text(951825600), "2000.02.29.12.00.00");
    EXPECT_EQ(date_text(378691199), "81.12.31.23.59.59");

    archive_outline o;
    std::string err, text = kArchive;
    ASSERT_TRUE(read_outline(text, o, err)) << err;
    std::optional<std::int64_t> oldest = oldest_instant(o);
    ASSERT_TRUE(oldest);
    // The oldest instant is the head's, not that of 1.1, dated 1981: the order of revision numbers
    // does not tell it.
    EXPECT_EQ(*oldest, *date_instant("79.12.31.23.59.59"));
    std::int64_t days = days_past_epoch(*oldest, 378691200);
    // The gap is 731 days and one second, which rounds up to 732; the spare day makes 733.
    EXPECT_EQ(days, 733); // two years and a day to spare
    EXPECT_EQ(days_past_epoch(378691200, 378691200), 0);
    ASSERT_TRUE(shift_dates(text, o, days, err)) << err;
    EXPECT_NE(text.find("date\t82.01.02.23.59.59;"), std::string::npos) << text;
    EXPECT_NE(text.find("date\t2003.02.06.04.05.06;"), std::string::npos) << text;
    // From 2000 on the year has four digits, so this date grows by two bytes.
    EXPECT_NE(text.find("date\t2002.01.02.23.00.00;"), std::string::npos) << text;
    EXPECT_NE(text.find("@date 1.9 date@"), std::string::npos) << "the description is left alone";
    // The outline still describes the text before the shift, so it is read again before the dates
    // move back.
    ASSERT_TRUE(read_outline(text, o, err)) << err;
    ASSERT_TRUE(shift_dates(text, o, -days, err)) << err;
    EXPECT_EQ(text, kArchive);
}

} // namespace
