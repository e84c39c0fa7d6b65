/*
 * Tells branch symbols from labels by the shape of their numbers, and looks a revision's branch up
 * among them.
 */
#include "togit/git_branch.h"

#include <algorithm>

#include "common/branchtag.h"

namespace {

std::size_t fields(const std::string &number)
{
    return static_cast<std::size_t>(std::count(number.begin(), number.end(), '.')) + 1;
}

// A branch's symbol: an odd number of fields, or a 0 field before the last.
bool names_branch(const std::string &number)
{
    if (fields(number) % 2 == 1)
        return true;
    std::size_t last = number.rfind('.');
    std::size_t before = number.rfind('.', last - 1);
    return number.compare(before + 1, last - before - 1, "0") == 0;
}

} // namespace

std::string git_branch_of(const symbol_list &symbols, const std::string &revision)
{
    if (fields(revision) == 2)
        return "master";
    std::string branch = revision.substr(0, revision.rfind('.'));
    std::string tag = branch_tag_number(branch);
    if (tag == branch)
        return "import-" + branch;
    for (const auto &[name, number] : symbols)
        if (number == tag)
            return name;
    return {};
}

symbol_list labels_of(const symbol_list &symbols)
{
    symbol_list labels;
    for (const auto &symbol : symbols)
        if (!names_branch(symbol.second))
            labels.push_back(symbol);
    return labels;
}
