// Reading rcs.rc files: logical lines, and the split of a line into its
// key and value.  Used by the configuration start-up.
#ifndef COMMON_RCFILE_H
#define COMMON_RCFILE_H

#include <cstdio>
#include <string>

// Reads one logical line: carriage returns and 1Ah are dropped, "##" is a
// '#', a single '#' starts a comment to the end of the physical line, and
// a line feed or the end of the file ends the line.  A line is read whole,
// however long.  Returns false at the end of the file when nothing more
// was read.
bool rc_read_line(std::FILE *in, std::string *line);

// A logical line split at its first '='.  The key loses leading and
// trailing white space and has its first word lower-cased (code page 437
// capitals included); the value loses leading and trailing white space.
struct rc_line {
    std::string key;
    bool has_value = false; // an '=' was there
    std::string value;
    // A keyword line has a non-empty value; any other line is an option line.
    bool keyword() const { return has_value && !value.empty(); }
};

rc_line rc_split_line(const std::string &line);

// White space of rc files: space, tab, line feed, vertical tab, form feed,
// carriage return.
bool rc_space(int c);
// Lower-cases ASCII and code page 437 capitals.
int rc_lower(int c);

#endif
