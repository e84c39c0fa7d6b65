// Line input of an SCCS history file.  Lines are read whole, however long
// they are; a line keeps its line feed (the last line of a file may lack
// one).  A line buffer carries a pushback flag: the next read then returns
// the same line again.
#ifndef SCCS_SCCS_LINES_H
#define SCCS_SCCS_LINES_H

#include <cstddef>
#include <cstdio>
#include <string_view>

// The byte that starts every control line.
constexpr char SCCS_CONTROL = '\001';

struct sccs_line {
    char *data = nullptr;
    std::size_t cap = 0;
    std::size_t len = 0;
    bool pushback = false;

    sccs_line() = default;
    sccs_line(const sccs_line &) = delete;
    sccs_line &operator=(const sccs_line &) = delete;
    ~sccs_line();

    std::string_view text() const { return {data, len}; }
    bool is_control() const { return len > 0 && data[0] == SCCS_CONTROL; }
    // The key letter of a control line (0 when the line holds no key).
    char key() const { return len > 1 ? data[1] : '\0'; }
};

// Reads the next line (or returns the pushed-back one); false at the end
// of the input or on a read error.
bool read_line(std::FILE *in, sccs_line &line);

// Reads lines until a control line arrives, skipping text lines; false at
// the end of the input.
bool read_control_line(std::FILE *in, sccs_line &line);

#endif
