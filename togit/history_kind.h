// Which of a tree's files are histories to carry, by their contents.
#ifndef TOGIT_HISTORY_KIND_H
#define TOGIT_HISTORY_KIND_H

#include <string>

enum class history_kind { kNone, kSccs, kPvcs };

// An SCCS history is named s.NAME and begins as one; a PVCS archive is
// told by its first records, whatever its name.  A file that cannot be
// read is none.
history_kind kind_of(const std::string &path);

#endif
