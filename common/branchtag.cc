// Branch symbols for the rcscompat setting.
#include "common/branchtag.h"

#include <algorithm>

namespace {

// The last field of a dotted number.
std::string_view last_field(std::string_view number)
{
    std::size_t dot = number.rfind('.');
    return dot == std::string_view::npos ? number : number.substr(dot + 1);
}

// Counting the dots keeps deeper numbers out: "1.1.1.1.1" starts with "1.1." but has four dots,
// not two.
bool is_vendor_branch(std::string_view branch)
{
    if (branch.substr(0, 4) != "1.1." || std::count(branch.begin(), branch.end(), '.') != 2)
        return false;
    std::string_view n = last_field(branch);
    // The final digit alone settles the parity of the field: "11" ends in 1 and is odd, "10" ends
    // in 0.
    return !n.empty() && (n.back() - '0') % 2 == 1;
}

} // namespace

std::string branch_tag_number(std::string_view branch)
{
    std::size_t dot = branch.rfind('.');
    if (dot == std::string_view::npos || is_vendor_branch(branch))
        return std::string(branch);
    // The second piece keeps its leading dot: "1.2.1" becomes "1.2" + ".0" + ".1".
    return std::string(branch.substr(0, dot)) + ".0" + std::string(branch.substr(dot));
}

std::string dotted_name(std::string_view prefix, std::string_view number)
{
    std::string name(prefix);
    name += '_';
    for (char c : number)
        name += c == '.' ? '_' : c;
    return name;
}

std::string branch_names::claim(const std::string &wanted)
{
    std::string name = wanted;
    // A successful insert also records the name, so testing and taking are one step.
    for (unsigned k = 2; !taken_.insert(name).second; ++k)
        name = wanted + "-" + std::to_string(k);
    return name;
}
