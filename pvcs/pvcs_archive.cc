// Revision tree of a PVCS archive: ordering of revision numbers, insertion
// with missing ancestors, and release.
#include "pvcs/pvcs_archive.h"

#include <cstdlib>

#include "pvcs/pvcs_temp.h"

namespace {

std::vector<unsigned long> split_fields(const std::string &number) {
  std::vector<unsigned long> fields;
  size_t start = 0;
  while (start <= number.size()) {
    size_t dot = number.find('.', start);
    if (dot == std::string::npos) dot = number.size();
    fields.push_back(std::strtoul(number.substr(start, dot - start).c_str(), nullptr, 10));
    start = dot + 1;
  }
  return fields;
}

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
  std::vector<unsigned long> fa = split_fields(a), fb = split_fields(b);
  size_t shared = fa.size() < fb.size() ? fa.size() : fb.size();
  for (size_t i = 0; i < shared; ++i) {
    if (fa[i] != fb[i]) {
      int pos = static_cast<int>(i + 1);
      return fa[i] < fb[i] ? -pos : pos;
    }
  }
  if (fa.size() == fb.size()) return 0;
  int pos = static_cast<int>(shared + 1);
  return fa.size() < fb.size() ? -pos : pos;
}

pvcs_revision &add_revision(pvcs_archive &archive, const std::string &number) {
  std::vector<std::unique_ptr<pvcs_revision>> *list = &archive.revisions;
  const int total = field_count(number);
  // The trunk list holds numbers of up to two fields; each deeper level one
  // field more.
  for (int level = total < 2 ? total : 2;; ++level) {
    std::string prefix = first_fields(number, level);
    const bool descending = (list == &archive.revisions);
    size_t at = 0;
    int c = 1;
    for (; at < list->size(); ++at) {
      c = compare_version_fields((*list)[at]->number, prefix);
      if (c == 0 || (descending ? c < 0 : c > 0)) break;
    }
    if (at == list->size() || c != 0) {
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
