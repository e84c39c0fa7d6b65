// Whole-line input with pushback.
#include "sccs/sccs_lines.h"

#include <cerrno>
#include <cstdlib>
#include <sys/types.h>

#include "common/diag.h"

sccs_line::~sccs_line() { std::free(data); }

bool read_line(std::FILE *in, sccs_line &line)
{
    if (line.pushback) {
        line.pushback = false;
        return true;
    }
    errno = 0;
    ssize_t n = getline(&line.data, &line.cap, in);
    if (n < 0) {
        if (errno == ENOMEM)
            diag_fatal(1, 0, "Insufficient memory for operation");
        line.len = 0;
        return false;
    }
    line.len = static_cast<std::size_t>(n);
    return true;
}

bool read_control_line(std::FILE *in, sccs_line &line)
{
    while (read_line(in, line))
        if (line.is_control())
            return true;
    return false;
}
