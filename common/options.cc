// The text forms of the configuration: user names and option strings.
#include "common/options.h"

#include <cstdlib>
#include <cstring>

namespace {

// Takes an unsigned char: in a signed char, bytes from 0x80 up would be negative and miss both
// high ranges.
bool name_letter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0x80 && c <= 0x9A) ||
        (c >= 0xA0 && c <= 0xA7);
}

bool name_char(unsigned char c)
{
    if (name_letter(c) || (c >= '0' && c <= '9'))
        return true;
    // The lower bound also keeps NUL from strchr, which would find it at the end of the set.
    return c > ' ' && c < 0x7F && !std::strchr(",:;@", c);
}

} // namespace

char *check_user_name(char *text)
{
    if (!text || !name_letter(static_cast<unsigned char>(text[0])))
        return nullptr;
    // Replaces in place and keeps the length: "bob smith" becomes "bob_smith".
    for (char *p = text + 1; *p; ++p)
        if (!name_char(static_cast<unsigned char>(*p)))
            *p = '_';
    return text;
}

option_list parse_option_string(const char *text)
{
    option_list list;
    const char *p = text ? text : "";
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            return list;
        if (*p == '-') {
            if (p[1] == ' ' || p[1] == '\t' || !p[1]) {
                ++p;
                continue;
            }
            // Goes in at the front, so the list is in reverse order and front() is the option that
            // may still take a value. In "-v -Fa", F goes in before v, and the next pass reads "a"
            // as F's value.
            list.insert(list.begin(), config_option {p[1], std::nullopt});
            p += 2;
            continue;
        }
        std::string word;
        if (*p == '"' || *p == '\'') {
            char quote = *p++;
            while (*p && *p != quote)
                word += *p++;
            if (*p)
                ++p;
        } else {
            while (*p && *p != ' ' && *p != '\t')
                word += *p++;
        }
        // A second word for the same option, or a word before the first option, is dropped.
        if (!word.empty() && !list.empty() && !list.front().value)
            list.front().value = word;
    }
}

std::string option_group(const config_option &opt)
{
    std::string group(1, opt.letter);
    if (opt.value)
        group += *opt.value;
    return group;
}
