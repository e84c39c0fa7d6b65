// Revision tree of a PVCS archive: ordering of revision numbers, insertion
// with missing ancestors, and release.
#include "pvcs/pvcs_archive.h"

#include <algorithm>

#include "pvcs/pvcs_temp.h"

namespace {

std::string first_fields(const std::string &number, int count) {
  int seen = 0;
  for (size_t i = 0; i < number.size(); ++i)
    if (number[i] == '.' && ++seen == count) return number.substr(0, i);
  return number;
}

void release_tree(std::vector<std::unique_ptr<pvcs_revision>> &list) {
  for (auto &node : list) {
    pvcs_temp_remove(node->temp_name);
    release_tree(node->children);
  }
  list.clear();
}

}  // namespace

int field_count(const std::string &number) {
  int n = 1;
  for (char c : number)
    if (c == '.') ++n;
  return n;
}

int compare_version_fields(const std::string &a, const std::string &b) {
  size_t i = 0, j = 0;
  for (int pos = 1;; ++pos) {
    const bool end_a = i >= a.size(), end_b = j >= b.size();
    if (end_a || end_b) return end_a && end_b ? 0 : (end_a ? -pos : pos);
    unsigned long va = 0, vb = 0;
    for (; i < a.size() && a[i] != '.'; ++i) va = va * 10 + static_cast<unsigned long>(a[i] - '0');
    for (; j < b.size() && b[j] != '.'; ++j) vb = vb * 10 + static_cast<unsigned long>(b[j] - '0');
    if (va != vb) return va < vb ? -pos : pos;
    if (i < a.size()) ++i;
    if (j < b.size()) ++j;
  }
}

pvcs_revision &add_revision(pvcs_archive &archive, const std::string &number) {
  std::vector<std::unique_ptr<pvcs_revision>> *list = &archive.revisions;
  const int total = field_count(number);
  // The trunk list holds numbers of up to two fields; each deeper level one
  // field more.
  for (int level = total < 2 ? total : 2;; ++level) {
    std::string prefix = first_fields(number, level);
    const bool descending = (list == &archive.revisions);
    // The lists are sorted, so the place is found by halving.
    auto place = std::partition_point(list->begin(), list->end(), [&](const std::unique_ptr<pvcs_revision> &n) {
      int c = compare_version_fields(n->number, prefix);
      return descending ? c > 0 : c < 0;
    });
    size_t at = static_cast<size_t>(place - list->begin());
    if (at == list->size() || compare_version_fields((*list)[at]->number, prefix) != 0) {
      auto node = std::make_unique<pvcs_revision>();
      node->number = prefix;
      list->insert(list->begin() + static_cast<long>(at), std::move(node));
    }
    pvcs_revision &here = *(*list)[at];
    if (level >= total) return here;
    list = &here.children;
  }
}

bool full_text_mode(const pvcs_archive &archive) {
  return archive.out_of_order || archive.full_text_below_head || (archive.unaligned_insert && !archive.binary);
}

void free_pvcs_archive(pvcs_archive &archive) {
  release_tree(archive.revisions);
  archive = pvcs_archive();
}
