// The writer of the archive text, in the converters' one layout: every
// entry's keyword in a column of nine, the delta nodes after the admin
// section, the description, then the deltatexts.  A converter fills the
// record of a part and hands it over; the entries in which the layouts
// differ are the data of rcs_layout.
//
// Every writer returns 0, or -1 when the stream has its error indicator
// set.
#ifndef FORMAT_WRITER_H
#define FORMAT_WRITER_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// An entry of the symbols or locks list.
struct rcs_named_revision {
    std::string name;
    std::string revision;
};

// The entries of the admin section in which one converter's layout
// differs from another's.
struct rcs_layout {
    // A branch entry without a value when there is no default branch.
    bool empty_branch = true;
    // The expand entry, for keywords never expanded (@o@, or @b@ when
    // binary), in place of the format entry.
    bool expand = false;
};

// tolmach's and birrow's layout.
inline constexpr rcs_layout kRcsPlainLayout {true, false};
// tolmach's with rcscompat, for the readers of CVS-style tools.
inline constexpr rcs_layout kRcsTolmachCompatLayout {false, true};
// birrow's with rcscompat.
inline constexpr rcs_layout kRcsBirrowCompatLayout {false, false};

struct rcs_admin {
    rcs_layout layout;
    std::string_view head;
    std::string_view branch; // the default branch, empty for none
    std::string_view access; // the names, separated by blanks
    std::vector<rcs_named_revision> symbols;
    std::vector<rcs_named_revision> locks;
    bool strict = false;
    std::string_view comment;
    bool binary = false; // bytes, not lines: the format or expand entry says so
};

struct rcs_delta_node {
    std::string_view revision;
    std::string_view date;
    std::string_view author;
    std::vector<std::string_view> branches; // first revisions of the branches
    std::string_view next;
};

// The admin section, ended by an empty line.
int rcs_write_admin(std::FILE *out, const rcs_admin &admin);

// One delta node, after an empty line; its state is Exp.
int rcs_write_delta_node(std::FILE *out, const rcs_delta_node &node);

// The description, after two empty lines.
int rcs_write_description(std::FILE *out, std::string_view text);

// A deltatext, after two empty lines: its revision and log, then the opening
// '@' of its text; the caller writes the text quoted (format/quoting.h) and
// ends it with rcs_end_deltatext.
int rcs_begin_deltatext(std::FILE *out, std::string_view revision, std::string_view log);
int rcs_end_deltatext(std::FILE *out);

#endif
