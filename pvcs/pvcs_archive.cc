// Revision tree of a PVCS archive: ordering of revision numbers, insertion
// with missing ancestors in any order, and release.
#include "pvcs/pvcs_archive.h"

#include <algorithm>

#include "pvcs/pvcs_temp.h"

namespace {

std::string first_fields(const std::string &number, int count)
{
    int seen = 0;
    for (size_t i = 0; i < number.size(); ++i)
        if (number[i] == '.' && ++seen == count)
            return number.substr(0, i);
    return number;
}

// Each temporary file is removed while the node holding its name still exists; clearing the list
// then destroys the nodes.
void release_tree(std::vector<std::unique_ptr<pvcs_revision>> &list)
{
    for (auto &node : list) {
        pvcs_temp_remove(node->temp_name);
        release_tree(node->children);
    }
    list.clear();
}

} // namespace

int field_count(const std::string &number)
{
    int n = 1;
    for (char c : number)
        if (c == '.')
            ++n;
    return n;
}

// Fields compare as numbers, not as text: "1.10" against "1.9" gives 2. For "1.2" against "1.2.1"
// two fields match, then the first number ends and the result is -3.
int compare_version_fields(const std::string &a, const std::string &b)
{
    size_t i = 0, j = 0;
    for (int pos = 1;; ++pos) {
        const bool end_a = i >= a.size(), end_b = j >= b.size();
        if (end_a || end_b)
            return end_a && end_b ? 0 : (end_a ? -pos : pos);
        unsigned long va = 0, vb = 0;
        for (; i < a.size() && a[i] != '.'; ++i)
            va = va * 10 + static_cast<unsigned long>(a[i] - '0');
        for (; j < b.size() && b[j] != '.'; ++j)
            vb = vb * 10 + static_cast<unsigned long>(b[j] - '0');
        if (va != vb)
            return va < vb ? -pos : pos;
        if (i < a.size())
            ++i;
        if (j < b.size())
            ++j;
    }
}

namespace {

// One character per field, so "1.2.1" becomes the characters 1, 2, 1, and string order puts a
// number before the longer ones it begins.
std::u32string fields_of(const std::string &number)
{
    std::u32string fields(1, 0);
    for (char c : number) {
        if (c == '.')
            fields += char32_t {0};
        else
            fields.back() = fields.back() * 10 + static_cast<char32_t>(c - '0');
    }
    return fields;
}

// The node of the first `level` fields of a number, made with its missing
// ancestors.  The trunk list holds numbers of up to two fields; each
// deeper level one field more.
pvcs_revision &node_of(pvcs_archive &archive, const std::string &number, const std::u32string &fields,
                       int level)
{
    std::u32string key = fields.substr(0, static_cast<size_t>(level));
    auto place = archive.nodes.lower_bound(key);
    if (place != archive.nodes.end() && place->first == key)
        return *place->second;
    auto &list = level <= 2 ? archive.revisions : node_of(archive, number, fields, level - 1).children;
    list.push_back(std::make_unique<pvcs_revision>());
    pvcs_revision &node = *list.back();
    node.number = first_fields(number, level);
    // The place found before the recursion still fits: map iterators survive insertion, and
    // ancestors added meanwhile sort before this key. The raw pointer stays good because growing
    // or sorting a list moves its unique_ptrs, not the nodes.
    archive.nodes.emplace_hint(place, std::move(key), &node);
    return node;
}

// Lists of records stored in the usual order are in order already.
void order_list(std::vector<std::unique_ptr<pvcs_revision>> &list, bool descending)
{
    auto before = [descending](const auto &a, const auto &b) {
        int c = compare_version_fields(a->number, b->number);
        return descending ? c > 0 : c < 0;
    };
    if (!std::is_sorted(list.begin(), list.end(), before))
        std::sort(list.begin(), list.end(), before);
    for (auto &node : list)
        order_list(node->children, false);
}

} // namespace

pvcs_revision &add_revision(pvcs_archive &archive, const std::string &number)
{
    return node_of(archive, number, fields_of(number), field_count(number));
}

void order_revision_tree(pvcs_archive &archive)
{
    order_list(archive.revisions, true);
}

bool full_text_mode(const pvcs_archive &archive)
{
    return archive.out_of_order || archive.full_text_below_head ||
        (archive.unaligned_insert && !archive.binary);
}

void free_pvcs_archive(pvcs_archive &archive)
{
    // The node map still points into the tree here; those pointers dangle until the assignment
    // below replaces the map.
    release_tree(archive.revisions);
    archive = pvcs_archive();
}
