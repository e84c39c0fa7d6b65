// The tests' check of an archive text, on the archive access library's
// parser: every revision is rebuilt from the text it is based on (the
// head's full text, reverse deltas down the trunk, forward deltas along
// the branches) by its edit script of lines, or of bytes in a
// binary-format archive.  Strict about order and bounds, so that a faulty
// script fails a test instead of giving some text.
#ifndef TESTING_ARCHIVE_CHECK_H
#define TESTING_ARCHIVE_CHECK_H

#include "archive/archive_text.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rcs_testing {

// An archive as the library's parser reads it, with every deltatext kept.
struct parsed_archive {
    archive_header header;
    std::map<std::string, archive_delta_text> texts; // by revision
    std::vector<std::string> text_order; // revisions of the deltatexts in file order

    bool binary() const { return header.binary; }
    // The delta node of rev, or null.
    const archive_delta *node(const std::string &rev) const;
};

// False with the parser's status in error when the text does not parse.
bool parse_archive(std::string_view text, parsed_archive &archive, std::string *error = nullptr);

struct script_rules {
    bool empty_adds = true; // "a<n> 0" allowed (the format allows it, some writers never write it)
};

// Applies an edit script to source: commands counting lines, or bytes
// (binary), in source order and inside the source; added bytes that do
// not end with a line feed are followed by one more.  False with a
// description in error on a fault.
bool apply_script(std::string_view source, std::string_view script, bool binary, std::string &out,
                  std::string *error = nullptr, script_rules rules = {});

// Every revision's text, rebuilt from the head along next and branches;
// every delta node must be reached exactly once.
bool rebuild_all(const parsed_archive &archive, std::map<std::string, std::string> &texts,
                 std::string *error = nullptr);

// The text of one revision (rebuilt as by rebuild_all).
bool rebuild(const parsed_archive &archive, const std::string &rev, std::string &out,
             std::string *error = nullptr);

// Parses text and rebuilds every revision.
bool check_archive(std::string_view text, std::string *error = nullptr);

// For the fuzz targets: check_archive, and on a fault the archive and the
// fault on standard error and a trap.
void check_archive_or_trap(std::string_view text);

} // namespace rcs_testing

#endif
