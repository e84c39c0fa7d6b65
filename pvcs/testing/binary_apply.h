// Test-side reader of archive texts and rebuilder of revision texts, for
// archives that the installed revision-control tools do not read: binary-
// format archives with byte-counted edit scripts, and text scripts that the
// format allows but those tools refuse (two adds at one line, an add of 0
// lines).  Header-only; strict about order and bounds so that a faulty
// script fails a test instead of giving some text.
#ifndef PVCS_TESTING_BINARY_APPLY_H
#define PVCS_TESTING_BINARY_APPLY_H

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcs_testing {

struct delta_node {
  std::string number, date, author, state, next;
  std::vector<std::string> branches;
};

struct deltatext {
  std::string log, text;
};

struct archive {
  std::string head, branch, comment, format, desc;
  bool has_comment = false, strict = false;
  std::vector<std::string> access;
  std::vector<std::pair<std::string, std::string>> symbols, locks;
  std::vector<delta_node> nodes;  // in file order
  std::map<std::string, deltatext> texts;
  std::vector<std::string> text_order;  // deltatext numbers in file order
  bool binary() const { return format == "binary"; }
  const delta_node *node(const std::string &n) const {
    for (const delta_node &d : nodes)
      if (d.number == n) return &d;
    return nullptr;
  }
};

namespace detail {

struct lexer {
  std::string_view s;
  size_t pos = 0;
  std::string error;

  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
  void skip() {
    while (pos < s.size() && blank(s[pos])) ++pos;
  }
  bool fail(const std::string &what) {
    if (error.empty()) error = what + " at offset " + std::to_string(pos);
    return false;
  }
  bool peek_char(char c) {
    skip();
    return pos < s.size() && s[pos] == c;
  }
  bool expect_char(char c) {
    if (!peek_char(c)) return fail(std::string("expected '") + c + "'");
    ++pos;
    return true;
  }
  // A word: characters 0x21..0x7E except , : ; @
  bool word(std::string &out) {
    skip();
    size_t start = pos;
    while (pos < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[pos]);
      if (c < 0x21 || c > 0x7E || c == ',' || c == ':' || c == ';' || c == '@') break;
      ++pos;
    }
    out.assign(s.substr(start, pos - start));
    return !out.empty();
  }
  bool peek_word(std::string_view w) {
    size_t save = pos;
    std::string got;
    bool ok = word(got) && got == w;
    pos = save;
    return ok;
  }
  bool keyword(std::string_view w) {
    std::string got;
    if (!word(got) || got != w) return fail("expected keyword " + std::string(w));
    return true;
  }
  bool at_string(std::string &out) {
    if (!expect_char('@')) return false;
    out.clear();
    for (;;) {
      if (pos >= s.size()) return fail("end of file in @-string");
      char c = s[pos++];
      if (c == '@') {
        if (pos < s.size() && s[pos] == '@') {
          out += '@';
          ++pos;
          continue;
        }
        return true;
      }
      out += c;
    }
  }
  bool pairs(std::vector<std::pair<std::string, std::string>> &out) {
    while (!peek_char(';')) {
      std::string name, num;
      if (!word(name) || !expect_char(':') || !word(num)) return fail("bad name:number pair");
      out.emplace_back(name, num);
    }
    return expect_char(';');
  }
};

inline bool parse_node(lexer &lx, delta_node &d) {
  if (!lx.word(d.number)) return lx.fail("expected revision number");
  if (!lx.keyword("date") || !lx.word(d.date) || !lx.expect_char(';')) return false;
  if (!lx.keyword("author") || !lx.word(d.author) || !lx.expect_char(';')) return false;
  if (!lx.keyword("state")) return false;
  lx.word(d.state);
  if (!lx.expect_char(';') || !lx.keyword("branches")) return false;
  for (std::string b; lx.word(b);) d.branches.push_back(b);
  if (!lx.expect_char(';') || !lx.keyword("next")) return false;
  lx.word(d.next);
  return lx.expect_char(';');
}

inline std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

inline bool read_number(std::string_view script, size_t &pos, long &value) {
  size_t start = pos;
  value = 0;
  while (pos < script.size() && script[pos] >= '0' && script[pos] <= '9') value = value * 10 + (script[pos++] - '0');
  return pos > start;
}

}  // namespace detail

// Parses an archive text.  Returns false with a message on any fault.
inline bool parse_archive(std::string_view text, archive &a, std::string *error = nullptr) {
  detail::lexer lx;
  lx.s = text;
  auto done = [&](bool ok) {
    if (!ok && error) *error = lx.error;
    return ok;
  };
  if (text.substr(0, 4) != "head") return done(lx.fail("archive does not begin with head"));
  if (!lx.keyword("head")) return done(false);
  lx.word(a.head);
  if (!lx.expect_char(';')) return done(false);
  if (lx.peek_word("branch")) {
    lx.keyword("branch");
    lx.word(a.branch);
    if (!lx.expect_char(';')) return done(false);
  }
  if (!lx.keyword("access")) return done(false);
  for (std::string w; lx.word(w);) a.access.push_back(w);
  if (!lx.expect_char(';')) return done(false);
  if (!lx.keyword("symbols") || !lx.pairs(a.symbols)) return done(false);
  if (!lx.keyword("locks") || !lx.pairs(a.locks)) return done(false);
  if (lx.peek_word("strict")) {
    lx.keyword("strict");
    a.strict = true;
    if (!lx.expect_char(';')) return done(false);
  }
  if (lx.peek_word("comment")) {
    lx.keyword("comment");
    a.has_comment = true;
    if (!lx.at_string(a.comment) || !lx.expect_char(';')) return done(false);
  }
  if (lx.peek_word("format")) {
    lx.keyword("format");
    lx.word(a.format);
    if (!lx.expect_char(';')) return done(false);
  }
  while (!lx.peek_word("desc") && !lx.peek_word("ext")) {
    delta_node d;
    if (!detail::parse_node(lx, d)) return done(false);
    if (a.node(d.number)) return done(lx.fail("second delta node for " + d.number));
    a.nodes.push_back(d);
  }
  std::string ext;
  if (lx.peek_word("ext") && (!lx.keyword("ext") || !lx.at_string(ext))) return done(false);
  if (!lx.keyword("desc") || !lx.at_string(a.desc)) return done(false);
  for (;;) {
    lx.skip();
    if (lx.pos >= text.size()) break;
    std::string num;
    deltatext dt;
    if (!lx.word(num)) return done(lx.fail("expected deltatext number"));
    if (!a.node(num)) return done(lx.fail("deltatext without delta node: " + num));
    if (lx.peek_word("ext") && (!lx.keyword("ext") || !lx.at_string(ext))) return done(false);
    if (!lx.keyword("log") || !lx.at_string(dt.log) || !lx.keyword("text") || !lx.at_string(dt.text))
      return done(false);
    if (a.texts.count(num)) return done(lx.fail("second deltatext for " + num));
    a.texts[num] = dt;
    a.text_order.push_back(num);
  }
  return done(true);
}

// Applies an edit script to a source text: line-counted commands, or
// byte-counted ones (binary).  Commands must come in source order and stay
// inside the source.
inline bool apply_script(std::string_view source, std::string_view script, bool binary, std::string &out,
                         std::string *error = nullptr) {
  auto fail = [&](const std::string &what) {
    if (error) *error = what;
    return false;
  };
  std::vector<std::string> units;
  if (binary)
    for (char c : source) units.emplace_back(1, c);
  else
    units = detail::split_lines(source);
  const long size = static_cast<long>(units.size());
  long consumed = 0;  // source units copied or deleted so far
  out.clear();
  auto copy_to = [&](long end) {
    for (; consumed < end; ++consumed) out += units[static_cast<size_t>(consumed)];
  };
  size_t pos = 0;
  while (pos < script.size()) {
    char cmd = script[pos++];
    long n, k;
    if ((cmd != 'a' && cmd != 'd') || !detail::read_number(script, pos, n) || pos >= script.size() ||
        script[pos++] != ' ' || !detail::read_number(script, pos, k) || pos >= script.size() ||
        script[pos++] != '\n')
      return fail("malformed command near script offset " + std::to_string(pos));
    if (cmd == 'd') {
      if (n < 1 || n - 1 < consumed || n - 1 + k > size || k < 0)
        return fail("delete out of order or range: d" + std::to_string(n) + " " + std::to_string(k));
      copy_to(n - 1);
      consumed = n - 1 + k;
      continue;
    }
    if (n < consumed || n > size || k < 0)
      return fail("add out of order or range: a" + std::to_string(n) + " " + std::to_string(k));
    copy_to(n);
    if (binary) {
      if (pos + static_cast<size_t>(k) > script.size()) return fail("added bytes run past the script");
      out.append(script.substr(pos, static_cast<size_t>(k)));
      pos += static_cast<size_t>(k);
      // Data that does not end with a line feed is closed by one more.
      if (k > 0 && out.back() != '\n' && pos < script.size()) {
        if (script[pos] != '\n') return fail("added bytes not closed by a line feed");
        ++pos;
      }
    } else {
      for (long i = 0; i < k; ++i) {
        if (pos >= script.size()) return fail("added lines run past the script");
        size_t nl = script.find('\n', pos);
        size_t end = nl == std::string_view::npos ? script.size() : nl + 1;
        out.append(script.substr(pos, end - pos));
        pos = end;
      }
    }
  }
  copy_to(size);
  return true;
}

// The text of one revision: the head's text, then reverse deltas down the
// trunk, or forward deltas along a branch from its branch point.
inline bool rebuild(const archive &a, const std::string &rev, std::string &out, std::string *error = nullptr) {
  auto fail = [&](const std::string &what) {
    if (error) *error = what;
    return false;
  };
  auto text_of = [&](const std::string &n) -> const std::string * {
    auto it = a.texts.find(n);
    return it == a.texts.end() ? nullptr : &it->second.text;
  };
  size_t dots = 0;
  for (char c : rev) dots += (c == '.');
  std::string current;
  std::string at;
  if (dots <= 1) {
    at = a.head;
    const std::string *t = text_of(at);
    if (!t) return fail("no deltatext for head");
    current = *t;
    while (at != rev) {
      const delta_node *d = a.node(at);
      if (!d || d->next.empty()) return fail("revision " + rev + " not on the trunk");
      at = d->next;
      const std::string *s = text_of(at);
      if (!s) return fail("no deltatext for " + at);
      std::string next;
      if (!apply_script(current, *s, a.binary(), next, error)) return false;
      current.swap(next);
    }
    out = current;
    return true;
  }
  std::string branch = rev.substr(0, rev.rfind('.'));
  std::string point = branch.substr(0, branch.rfind('.'));
  if (!rebuild(a, point, current, error)) return false;
  const delta_node *pn = a.node(point);
  if (!pn) return fail("no delta node for " + point);
  at.clear();
  for (const std::string &b : pn->branches)
    if (b.compare(0, branch.size() + 1, branch + ".") == 0) at = b;
  if (at.empty()) return fail("branch " + branch + " not listed at " + point);
  for (;;) {
    const std::string *s = text_of(at);
    if (!s) return fail("no deltatext for " + at);
    std::string next;
    if (!apply_script(current, *s, a.binary(), next, error)) return false;
    current.swap(next);
    if (at == rev) break;
    const delta_node *d = a.node(at);
    if (!d || d->next.empty()) return fail("revision " + rev + " not on its branch");
    at = d->next;
  }
  out = current;
  return true;
}

}  // namespace rcs_testing

#endif
