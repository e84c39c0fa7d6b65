// Comment leaders of new archives, chosen by the working file's suffix.
#include "host/path.h"
#include "common/leader.h"

#include <cstring>
#include <strings.h>

namespace {

struct leader_entry {
    const char *suffix;
    const char *leader;
};

constexpr leader_entry kLeaders[] = {
    {"asm", "; "},   {"bat", "REM "}, {"c", " * "},      {"cpp", "//"}, {"csh", "# "},   {"e", "# "},
    {"f", "C     "}, {"fmt", "*"},    {"for", "C     "}, {"h", " * "},  {"hp", " * "},   {"hpp", "//"},
    {"inc", " * "},  {"ksh", "# "},   {"l", " * "},      {"mac", "; "}, {"me", "\\\" "}, {"ml", "; "},
    {"ms", "\\\" "}, {"p", " * "},    {"pas", " * "},    {"prg", "*"},  {"r", "# "},     {"red", "% "},
    {"s", "# "},     {"sh", "# "},    {"sl", "% "},      {"y", " * "},  {"ye", " * "},   {"yr", " * "},
};

constexpr const char kNoSuffixLeader[] = "# ";

bool ascii_equal_blind(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}

} // namespace

const char *comment_leader(const char *work_name)
{
    // The suffix is taken from the base name, so a dot in a directory name
    // does not count.
    const char *name = work_name ? work_name : "";
    const char *base = name + host_final_component(name);
    // No "." and a final "." both give the empty suffix.
    const char *dot = std::strrchr(base, '.');
    const char *suffix = dot ? dot + 1 : "";
    if (!*suffix)
        return kNoSuffixLeader;
    for (const leader_entry &l : kLeaders)
        if (ascii_equal_blind(suffix, l.suffix))
            return l.leader;
    return "";
}
