// Reader of the archive text: a scanner over a byte source and a parser
// for the admin section, the delta nodes, the archive extension, the
// description and the deltatexts.
//
// The parser stops at the first fault and returns its status; the scanner
// keeps that status, so every later call returns it again:
//   31  a word longer than kRcsMaxWord (2048 characters), a missing or
//       unexpected keyword, word, number or separator (the old `crypt` text
//       included); the keywords are those of format/keywords.h
//   32  a second delta node for the same revision
//   33  a deltatext for a revision without a delta node, a second
//       deltatext for one revision, or a delta node without deltatext
//   34  a delta node whose number no earlier entry names
//   218 end of file inside an element, or where one is required; a fault
//       at a word that runs to the end of the text counts as this too,
//       since the word may be a cut one
// and the source's own status when reading the bytes fails.
//
// Reading order: archive_read_admin, then archive_read_tree (together:
// archive_read_header), then archive_read_deltatexts.
#ifndef ARCHIVE_ARCHIVE_TEXT_H
#define ARCHIVE_ARCHIVE_TEXT_H

#include "archive/vc_status.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

// Fills up to size bytes of buffer from the archive text; returns the
// count, 0 at the end of the text, a negative number on failure.
using archive_text_read = long (*)(void *context, unsigned char *buffer, std::size_t size);

struct archive_source {
    archive_text_read read = nullptr;
    void *context = nullptr;
    int failure_status = kVcArchiveReadError; // reported when read fails
};

enum class archive_token_kind { kNone, kWord, kString, kColon, kSemicolon, kEnd };

struct archive_token {
    archive_token_kind kind = archive_token_kind::kNone;
    std::string text; // the word, or the @-string's content with @@ undone
    bool at_end = false; // a word that runs to the end of the text: it may be cut short
};

struct archive_scanner {
    archive_source source;
    std::vector<unsigned char> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool source_done = false;
    int status = 0; // first fault, kept
    bool peeked = false; // token holds the next token, not yet taken
    bool keep_strings = true; // false: @-string contents are skipped
    archive_token token;
};

void archive_scanner_init(archive_scanner &scanner, const archive_source &source);

struct archive_named_revision {
    std::string name;
    std::string revision;
};

struct archive_delta {
    std::string revision;
    std::string date;
    std::string author;
    std::string state;
    std::vector<std::string> branches;
    std::string next;
    bool has_text = false; // its deltatext has been read
};

struct archive_header {
    // Admin section.
    std::string head;
    bool has_branch = false;
    std::string branch;
    std::vector<std::string> access;
    std::vector<archive_named_revision> symbols;
    std::vector<archive_named_revision> locks;
    bool strict = false;
    bool has_comment = false;
    std::string comment;
    bool has_expand = false; // the keyword expansion that other readers apply
    std::string expand;
    bool has_format = false;
    bool binary = false;
    // Delta nodes, archive extension, description.
    std::vector<archive_delta> deltas;
    std::map<std::string, std::size_t> delta_index; // revision to its node
    std::set<std::string> named; // revisions named by the head or a node
    bool has_ext = false;
    std::string ext;
    std::string desc;
};

struct archive_delta_text {
    std::string revision;
    bool has_ext = false;
    std::string ext;
    std::string log;
    std::string text;
};

// Called for each deltatext as it is read; a non-zero result stops the
// reading and is returned.
using archive_delta_text_fn = int (*)(void *context, const archive_delta_text &text);

// Reads the admin section; the element after it, which must begin a delta
// node, the archive extension or the description, is looked at but not
// taken, so that a text ending after any admin entry gives 218.
int archive_read_admin(archive_scanner &scanner, archive_header &header);
int archive_read_tree(archive_scanner &scanner, archive_header &header);
int archive_read_header(archive_scanner &scanner, archive_header &header);

// Reads the deltatexts to the end of the text and checks that every delta
// node has one.  With a null fn the log and text contents are skipped.
int archive_read_deltatexts(archive_scanner &scanner, archive_header &header, archive_delta_text_fn fn,
                            void *context);

// The index of the delta node for revision, or -1.
int archive_find_delta(const archive_header &header, const std::string &revision);

// A source over bytes in memory (the bytes must outlive the scanner).
struct archive_memory {
    const unsigned char *data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};
archive_source archive_memory_source(archive_memory &memory);

#endif
