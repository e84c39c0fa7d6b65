// Symbolic names for the branches of an archive (the rcscompat setting),
// written so that the tools of CVS-style repositories, and the exporters
// that turn such repositories into other systems, take each one as the
// name of its branch.
#ifndef COMMON_BRANCHTAG_H
#define COMMON_BRANCHTAG_H

#include <set>
#include <string>
#include <string_view>

// The number a branch's symbol points at: the branch number with a 0
// field put before its last field ("1.2.1" gives "1.2.0.1").  Branches
// 1.1.N with an odd N are taken by those tools as vendor branches, whose
// symbols hold the plain branch number; they keep it ("1.1.1").
std::string branch_tag_number(std::string_view branch);

// The name made of a prefix and the fields of a dotted number, joined by
// "_" ("sccs", "1.10.2" gives "sccs_1_10_2").
std::string dotted_name(std::string_view prefix, std::string_view number);

// Hands out names that no other symbol of the archive has: the name asked
// for, or, when it is taken, the name with "-2", "-3", ... added.
class branch_names {
public:
    // Names that are taken already (the archive's own labels).
    void reserve(const std::string &name) { taken_.insert(name); }
    std::string claim(const std::string &wanted);

private:
    std::set<std::string> taken_;
};

#endif
