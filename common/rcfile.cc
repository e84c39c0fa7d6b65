/*
 * Turns the bytes of an rc file into logical lines, and a line into its key and value.
 * rc_read_line works on the stream and removes comments and dropped bytes; rc_split_line works on
 * the resulting text alone, with rc_space and rc_lower. Between calls, the stream's position is
 * the only state.
 */
#include "common/rcfile.h"

namespace {

constexpr int kCtrlZ = 0x1A;

// Code page 437 capitals and their small letters.
struct case_pair {
    unsigned char upper, lower;
};
constexpr case_pair kCp437Case[] = {
    {0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82},
    {0x92, 0x91}, {0x99, 0x94}, {0x9A, 0x81}, {0xA5, 0xA4},
};

void skip_comment(std::FILE *in)
{
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') {
    }
}

} // namespace

bool rc_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int rc_lower(int c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 'a';
    for (const case_pair &p : kCp437Case)
        if (c == p.upper)
            return p.lower;
    return c;
}

// A comment ends the logical line with the physical one, so text after a
// '#' never joins the next line.
bool rc_read_line(std::FILE *in, std::string *line)
{
    line->clear();
    bool read_any = false;
    for (;;) {
        int c = std::getc(in);
        if (c == EOF)
            return read_any;
        // Set before dropped bytes are skipped, so a file holding just a carriage return still
        // gives one empty line.
        read_any = true;
        if (c == '\r' || c == kCtrlZ)
            continue;
        if (c == '\n')
            return true;
        if (c == '#') {
            int next = std::getc(in);
            // "##" falls through and adds one '#'. In "x###y" the third '#' is followed by 'y' and
            // starts a comment, so the line is "x#".
            if (next != '#') {
                // A line feed read as next has already ended the line; skipping on would swallow
                // the following one.
                if (next != '\n' && next != EOF)
                    skip_comment(in);
                return true;
            }
        }
        *line += static_cast<char>(c);
    }
}

rc_line rc_split_line(const std::string &text)
{
    rc_line out;
    size_t eq = text.find('=');
    // Without an '=' eq is npos, and substr takes the whole text as the key.
    std::string key = text.substr(0, eq);
    if (eq != std::string::npos) {
        out.has_value = true;
        size_t b = eq + 1, e = text.size();
        while (b < e && rc_space(static_cast<unsigned char>(text[b])))
            ++b;
        while (e > b && rc_space(static_cast<unsigned char>(text[e - 1])))
            --e;
        out.value = text.substr(b, e - b);
    }
    size_t b = 0;
    while (b < key.size() && rc_space(static_cast<unsigned char>(key[b])))
        ++b;
    key.erase(0, b);
    // The casts keep bytes from 0x80 up positive, as the case table needs.
    for (size_t i = 0; i < key.size() && !rc_space(static_cast<unsigned char>(key[i])); ++i)
        key[i] = static_cast<char>(rc_lower(static_cast<unsigned char>(key[i])));
    while (!key.empty() && rc_space(static_cast<unsigned char>(key.back())))
        key.pop_back();
    out.key = key;
    return out;
}
