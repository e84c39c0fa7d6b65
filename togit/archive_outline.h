// What the carrying to git needs of an archive in the RCS text format: its
// head, its symbols and every revision with its date and author, where
// each date stands in the text.  Only the admin section and the delta nodes are read.
#ifndef TOGIT_ARCHIVE_OUTLINE_H
#define TOGIT_ARCHIVE_OUTLINE_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct outline_revision {
    std::string number;
    std::string date; // as written: "YY.MM.DD.hh.mm.ss", four-digit years from 2000
    std::size_t date_at = 0; // offset of the date in the text
    std::string author;
};

struct archive_outline {
    std::string head;
    std::vector<std::pair<std::string, std::string>> symbols; // (name, number), as written
    std::vector<outline_revision> revisions; // in the order of the delta nodes
};

// Reads the outline of the archive's text; false with a reason in err when
// the text is no archive in the RCS text format as far as it is read.
bool read_outline(const std::string &text, archive_outline &outline, std::string &err);

#endif
