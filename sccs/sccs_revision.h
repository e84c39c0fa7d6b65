// Revision numbers held as text: "1.3", "1.2.1.4".  Fields are compared as
// unsigned decimal numbers of any length.
#ifndef SCCS_SCCS_REVISION_H
#define SCCS_SCCS_REVISION_H

#include <cstddef>
#include <string>
#include <string_view>

enum rev_class { kRevMalformed, kRevTrunk, kRevBranch };

// Trunk: digits, a dot, digits.  Branch: a trunk number followed by one or
// more pairs of fields, each a dot and a (possibly empty) run of digits.
rev_class classify_revision(std::string_view rev);

// Negative, zero or positive; a number that runs out of fields first is
// the smaller.
int compare_revisions(std::string_view a, std::string_view b);

std::size_t field_count(std::string_view rev);
bool same_field_count(std::string_view a, std::string_view b);

// The number with its last field increased by one ("1.2.1.9" -> "1.2.1.10").
std::string increase_last_field(std::string_view rev);

// Largest value of one field of an archive revision number.
constexpr unsigned long kRevFieldMax = 65535;

// True when every field is a non-empty run of digits not above kRevFieldMax.
bool fields_fit(std::string_view rev);

#endif
