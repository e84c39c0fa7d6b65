// Mapping between working-file names and archive names.
//
// Patterns: "%v" the drive (only at the very start of a pattern), "%d" the
// directory, "%f" the file name, "%%" one "%"; "%" before any other
// character stands for those two characters.  A pattern without "%" is a
// root under which the archive tree mirrors the working tree.  Slash and
// backslash are equal and letter case is ignored in every comparison.
//
// Names on this host have no drive: "%v" at the start of a pattern stands
// for the empty drive of an absolute name, and a colon right after it is
// dropped, forward and reverse alike.  So with the default pattern
// "%v:%d/rcs/%f" the working file DIR/NAME maps to DIR/rcs/NAME, and the
// archive DIR/rcs/NAME (or rcs/NAME, once made absolute) back to DIR/NAME.
#ifndef ARCHIVE_VC_NAMES_H
#define ARCHIVE_VC_NAMES_H

#include "archive/vc_instance.h"

#include <string>
#include <string_view>
#include <vector>

// True when the two names are equal with letter case ignored and slash and
// backslash taken as equal.
bool vc_same_name(std::string_view a, std::string_view b);

// Makes name absolute against the instance's current directory: leading
// "./" pieces are dropped, each leading "../" removes the last directory.
std::string vc_make_absolute(const vc_instance &inst, std::string_view name);

// Derives the working-file name from an archive name: the worktoarch
// entries on the absolute name (newest first), then each rcspath element
// with rcswork as root, on the name as given and then made absolute.
// Returns 0, or 58 when no pattern fits (or a worktoarch entry gives back
// the archive itself).
int vc_reverse_map(const vc_instance &inst, std::string_view archive, std::string *working);

// The archive names to try for a working file, in order: each worktoarch
// entry whose root applies, then each rcspath element with rcswork as
// root.  Returns 0, or 13 when the name has no file part.
int vc_forward_candidates(const vc_instance &inst, std::string_view working,
                          std::vector<std::string> *candidates);

// One pattern, for tests and for the two directions above.
std::string vc_expand_pattern(std::string_view pattern, std::string_view absolute_name,
                              std::string_view root);
bool vc_match_pattern(std::string_view name, std::string_view pattern, std::string_view root,
                      std::string *working);

#endif
