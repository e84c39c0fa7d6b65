// Line input of an SCCS history file.  Lines are read whole, however long
// they are; a line keeps its line feed (the last line of a file may lack
// one).  The input keeps a window of the file in its own buffer, so that
// returning to a position read a moment ago (the look-ahead of the
// deltatext builder, the body position for every revision of a small
// history) costs no system call.
#ifndef SCCS_SCCS_LINES_H
#define SCCS_SCCS_LINES_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The byte that starts every control line.
constexpr char kSccsControl = '\001';

struct sccs_input {
    std::FILE *file = nullptr; // the open history file
    std::vector<char> buf; // a window of the file
    off_t start = 0; // file position of buf[0]
    std::size_t len = 0; // bytes of the window held
    std::size_t cur = 0; // next byte to read
    bool at_end = false; // nothing follows the window
    std::size_t next_read = 0; // bytes the next refill asks for (0: a whole window)
    bool failed = false; // a read error occurred
    // Lines read, in whatever order: while the file is read in order from
    // its start, as the header is, the number of the line read last.
    unsigned long lines_read = 0;
};

// A line read from the input: a view into the input's window, valid until
// the next read from the same input.  With pushback set, the next read
// returns the same line again.
struct sccs_line {
    const char *data = nullptr;
    std::size_t len = 0;
    bool pushback = false;

    std::string_view text() const { return {data, len}; }
    bool is_control() const { return len > 0 && data[0] == kSccsControl; }
    // The key letter of a control line (0 when the line holds no key).
    char key() const { return len > 1 ? data[1] : '\0'; }
};

// The slow path of read_line: the window holds no whole line.
bool read_line_refill(sccs_input &in, sccs_line &line);

// Reads the next line (or returns the pushed-back one); false at the end
// of the input or on a read error.
inline bool read_line(sccs_input &in, sccs_line &line)
{
    if (line.pushback) {
        line.pushback = false;
        return true;
    }
    const char *start = in.buf.data() + in.cur;
    const void *nl = in.len > in.cur ? std::memchr(start, '\n', in.len - in.cur) : nullptr;
    if (!nl)
        return read_line_refill(in, line);
    line.data = start;
    line.len = static_cast<std::size_t>(static_cast<const char *>(nl) - start) + 1;
    in.cur += line.len;
    ++in.lines_read;
    return true;
}

// Reads lines until a control line arrives, skipping text lines; false at
// the end of the input.
bool read_control_line(sccs_input &in, sccs_line &line);

// The sum of the bytes from pos to the end of the input, each as an
// unsigned number; false on a read error.  The position is left at the end.
bool input_sum(sccs_input &in, off_t pos, unsigned long &sum);

// The position of the next line to be read, and returning to one; the
// end-of-file and error states are cleared by a successful seek.
off_t line_tell(const sccs_input &in);
bool line_seek(sccs_input &in, off_t pos);

#endif
