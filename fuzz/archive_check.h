// Check of an archive written by a converter: it must parse with the
// archive access library's reader, and every revision's text must be
// rebuilt by its edit script from the text it is based on (the head's
// full text, reverse deltas down the trunk, forward deltas along the
// branches) with every command in source order and inside the source.
// A converter that accepts an input must write an archive that passes.
#ifndef FUZZ_ARCHIVE_CHECK_H
#define FUZZ_ARCHIVE_CHECK_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_text.h"

namespace fuzz {

// The archive being checked, shown with a fault.
inline std::string &archive_shown() {
  static std::string text;
  return text;
}

[[noreturn]] inline void archive_fault(const char *what, const std::string &rev) {
  std::fprintf(stderr, "%s\narchive check: %s (revision %s)\n", archive_shown().c_str(), what,
               rev.c_str());
  __builtin_trap();
}

// The source text cut into units: lines (each with its line feed, the
// last one maybe without) or single bytes.
inline std::vector<std::string> units_of(const std::string &text, bool binary) {
  std::vector<std::string> units;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (binary || text[i] == '\n') {
      units.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < text.size()) units.push_back(text.substr(start));
  return units;
}

// Reads "a%ld %ld\n" or "d%ld %ld\n" at pos; false when there is none.
inline bool read_command(const std::string &s, size_t &pos, char &op, long &n, long &k) {
  if (pos >= s.size() || (s[pos] != 'a' && s[pos] != 'd')) return false;
  op = s[pos++];
  auto number = [&](long &v, char end) {
    size_t digits = 0;
    v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (v > 100000000) return false;
      v = v * 10 + (s[pos++] - '0');
      ++digits;
    }
    if (digits == 0 || pos >= s.size() || s[pos] != end) return false;
    ++pos;
    return true;
  };
  return number(n, ' ') && number(k, '\n');
}

inline std::string apply_script(const std::string &source, const std::string &script, bool binary,
                                const std::string &rev) {
  std::vector<std::string> src = units_of(source, binary);
  std::string out;
  size_t used = 0;  // source units consumed (copied or deleted)
  size_t pos = 0;
  while (pos < script.size()) {
    char op;
    long n, k;
    if (!read_command(script, pos, op, n, k)) archive_fault("malformed edit command", rev);
    if (op == 'a') {
      if (n < 0 || static_cast<size_t>(n) < used || static_cast<size_t>(n) > src.size())
        archive_fault("add command out of order or past the source", rev);
      for (; used < static_cast<size_t>(n); ++used) out += src[used];
      if (binary) {
        if (pos + static_cast<size_t>(k) > script.size()) archive_fault("added bytes cut short", rev);
        out.append(script, pos, static_cast<size_t>(k));
        pos += static_cast<size_t>(k);
        if (k > 0 && script[pos - 1] != '\n') {
          if (pos >= script.size() || script[pos] != '\n') archive_fault("added bytes not ended", rev);
          ++pos;
        }
      } else {
        for (long i = 0; i < k; ++i) {
          if (pos >= script.size()) archive_fault("added lines cut short", rev);
          size_t end = script.find('\n', pos);
          end = end == std::string::npos ? script.size() : end + 1;
          out.append(script, pos, end - pos);
          pos = end;
        }
      }
    } else {
      if (n < 1 || k < 1 || static_cast<size_t>(n - 1) < used ||
          static_cast<size_t>(n - 1 + k) > src.size())
        archive_fault("delete command out of order or past the source", rev);
      for (; used < static_cast<size_t>(n - 1); ++used) out += src[used];
      used += static_cast<size_t>(k);
    }
  }
  for (; used < src.size(); ++used) out += src[used];
  return out;
}

struct ArchiveCheck {
  ArchiveHeader header;
  std::map<std::string, std::string> texts;  // revision to its deltatext's text
  std::map<std::string, std::string> rebuilt;
};

inline int keep_text(void *context, const ArchiveDeltaText &t) {
  static_cast<ArchiveCheck *>(context)->texts[t.revision] = t.text;
  return 0;
}

// Rebuilds rev from base and follows its next and branches entries.
inline void rebuild_from(ArchiveCheck &c, const std::string &rev, const std::string *base,
                         int depth) {
  if (depth > 100000) archive_fault("revision chain without end", rev);
  int index = archive_find_delta(c.header, rev);
  if (index < 0) archive_fault("revision without delta node", rev);
  if (c.rebuilt.count(rev) != 0) archive_fault("revision reached twice", rev);
  const std::string &text = c.texts[rev];
  c.rebuilt[rev] = base == nullptr ? text : apply_script(*base, text, c.header.binary, rev);
  const ArchiveDelta &d = c.header.deltas[static_cast<size_t>(index)];
  const std::string mine = c.rebuilt[rev];
  for (const std::string &b : d.branches) rebuild_from(c, b, &mine, depth + 1);
  if (!d.next.empty()) rebuild_from(c, d.next, &mine, depth + 1);
}

// Parses the archive text and rebuilds every revision; traps on a fault.
inline void check_archive(const char *text, size_t size) {
  ArchiveMemorySource memory{reinterpret_cast<const unsigned char *>(text), size, 0};
  ArchiveScanner scanner;
  archive_scanner_init(scanner, archive_memory_source(memory));
  archive_shown().assign(text, size);
  ArchiveCheck c;
  int status = archive_read_header(scanner, c.header);
  if (status == 0) status = archive_read_deltatexts(scanner, c.header, keep_text, &c);
  if (status != 0) {
    std::fprintf(stderr, "archive check: status %d reading\n", status);
    archive_fault("the archive written does not parse", "");
  }
  if (c.header.head.empty()) {
    if (!c.header.deltas.empty()) archive_fault("delta nodes without head", "");
    return;
  }
  rebuild_from(c, c.header.head, nullptr, 0);
  if (c.rebuilt.size() != c.header.deltas.size()) archive_fault("revision not reached", "");
}

}  // namespace fuzz

#endif
