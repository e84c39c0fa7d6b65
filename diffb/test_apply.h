// Test-side rebuilder of byte-counted edit scripts: applies a script to a
// source text and checks every rule a reader of binary-format archives
// relies on (command form, source order, counts within the source, the
// extra line feed after added bytes that do not end with one).
#ifndef DIFFB_TEST_APPLY_H
#define DIFFB_TEST_APPLY_H

#include <cstddef>
#include <string>

namespace diffb_test {

// Reads "<digits>" at script[pos], advancing pos; false when none.
inline bool read_number(const std::string &script, std::size_t &pos, std::size_t &value) {
  std::size_t start = pos;
  value = 0;
  while (pos < script.size() && script[pos] >= '0' && script[pos] <= '9')
    value = value * 10 + static_cast<std::size_t>(script[pos++] - '0');
  return pos > start && pos - start < 19;
}

// Applies script to source into result; on a fault returns false with a
// description in error.
inline bool apply_script(const std::string &source, const std::string &script, std::string &result,
                         std::string &error) {
  result.clear();
  std::size_t done = 0;  // source bytes copied or deleted so far
  std::size_t pos = 0;
  bool after_add = false;  // an add whose bytes did not end with a line feed
  while (pos < script.size()) {
    if (after_add) {
      if (script[pos] != '\n') return error = "missing line feed after added bytes", false;
      ++pos;
      after_add = false;
      continue;
    }
    char op = script[pos++];
    std::size_t n, k;
    if ((op != 'a' && op != 'd') || !read_number(script, pos, n) || pos >= script.size() ||
        script[pos++] != ' ' || !read_number(script, pos, k) || pos >= script.size() ||
        script[pos++] != '\n' || k == 0)
      return error = "bad command at offset " + std::to_string(pos), false;
    if (op == 'd') {
      if (n == 0 || n - 1 < done || n - 1 + k > source.size()) return error = "delete out of order or range", false;
      result.append(source, done, n - 1 - done);
      done = n - 1 + k;
    } else {
      if (n < done || n > source.size()) return error = "add out of order or range", false;
      if (script.size() - pos < k) return error = "added bytes cut short", false;
      result.append(source, done, n - done);
      done = n;
      result.append(script, pos, k);
      pos += k;
      after_add = script[pos - 1] != '\n';
    }
  }
  if (after_add) return error = "missing final line feed after added bytes", false;
  result.append(source, done, std::string::npos);
  return true;
}

}  // namespace diffb_test

#endif
