// @-strings of the archive text: the content with every '@' twice.
#ifndef FORMAT_QUOTING_H
#define FORMAT_QUOTING_H

#include <cstddef>
#include <cstdio>

// The content of an @-string, every '@' twice (the caller writes the
// enclosing '@'s).  Returns 0, or -1 when the stream has its error
// indicator set.
int rcs_write_quoted(std::FILE *out, const char *data, std::size_t len);
// One content byte, '@' written twice; returns EOF on a write failure.
int rcs_put_quoted(std::FILE *out, int c);

#endif
