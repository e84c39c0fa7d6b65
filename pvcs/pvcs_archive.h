// The in-memory form of one PVCS archive: the revision tree with archive
// revision numbers, dates, authors and logs, the archive-wide texts and
// lists, and where each revision's stored text lies in the input.  Revision
// texts themselves stay in the input; only their offsets are kept.
#ifndef PVCS_PVCS_ARCHIVE_H
#define PVCS_PVCS_ARCHIVE_H

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class text_kind { kNone, kDelta, kFull };

// A node of the revision tree.  Lists of revisions (the trunk, the
// revisions of one branch) alternate with lists of branch nodes: a
// revision's children are its branch nodes (odd number of fields), a
// branch node's children are that branch's revisions.  Nodes that the
// archive names only as ancestors have no date, author, log or text.
struct pvcs_revision {
    std::string number;
    std::optional<std::string> date;
    std::optional<std::string> author;
    std::string log;
    text_kind kind = text_kind::kNone;
    int64_t text_position = -1; // offset of the length field of its 'F' or 'G' record
    std::string temp_name; // full text file in full-text mode, empty when none
    std::vector<std::unique_ptr<pvcs_revision>> children;

    // Size of the revision's text once it has been produced, so that a
    // delta built on it can be checked against its end.
    int64_t text_bytes = -1;
    int64_t text_lines = -1;
    // The text ends inside a line (its last byte is no line feed).
    bool text_open_end = false;
};

struct name_entry {
    std::string name;
    std::optional<std::string> revision;
};

struct pvcs_archive {
    std::vector<std::unique_ptr<pvcs_revision>> revisions; // trunk, newest first
    // Every node of the tree by the fields of its number (which compare as
    // the numbers do), for finding a number's node whatever order the
    // records come in.
    std::map<std::u32string, pvcs_revision *> nodes;
    std::string description;
    std::string access;
    std::vector<name_entry> locks; // newest record first
    std::vector<name_entry> labels; // newest record first
    bool strict = false;
    bool read_only = false;
    std::string comment;
    std::optional<std::string> work_name;
    bool out_of_order = false;
    bool binary = false;
    // A text delta that works on parts of lines (an insertion ending inside
    // a line, a copy or move of bytes without whole lines) or whose inserted
    // text does not hold the lines it counts: it cannot be translated line by
    // line, so the archive needs its full texts.
    bool unaligned_insert = false;
    // A revision other than the head is stored in full: its deltatext must
    // be computed from the texts.
    bool full_text_below_head = false;
};

// 0 when equal; otherwise +-i, negative when a is smaller, i the 1-based
// position of the first differing field (for a prefix, the shared fields
// plus one, the shorter number being the smaller).
int compare_version_fields(const std::string &a, const std::string &b);

// The node of `number`, creating it and every missing ancestor.  A new
// node goes to the end of its list; order_revision_tree puts the lists in
// order.
pvcs_revision &add_revision(pvcs_archive &archive, const std::string &number);

// Sorts every list of the tree: the trunk list descends, every deeper list
// ascends.
void order_revision_tree(pvcs_archive &archive);

// Whether the revisions are written from rebuilt full texts and the
// difference program rather than by translating each delta.
bool full_text_mode(const pvcs_archive &archive);

// Deletes the temporary text file of every node still holding one, then
// empties the archive.
void free_pvcs_archive(pvcs_archive &archive);

// Number of fields of a revision number.
int field_count(const std::string &number);

#endif
