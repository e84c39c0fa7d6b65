// Positioning inside the PVCS input, bounded by the file's size.
#include "pvcs/pvcs_input.h"

#include <cerrno>
#include <sys/types.h>

int64_t input_tell(pvcs_input &in)
{
    return static_cast<int64_t>(ftello(in.stream));
}

int input_seek(pvcs_input &in, int64_t offset)
{
    // fseeko would accept an offset past the end and the error would show only at the next read,
    // so the bound is checked first.
    if (offset < 0 || offset > in.size) {
        errno = 0;
        return -1;
    }
    return fseeko(in.stream, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : -1;
}

int input_skip(pvcs_input &in, int64_t count)
{
    int64_t here = input_tell(in);
    if (here < 0)
        return -1;
    // input_seek checks the sum, so a count past the end fails without moving.
    return input_seek(in, here + count);
}

int system_text_of(std::FILE *stream)
{
    if (!std::ferror(stream))
        errno = 0;
    return 1;
}
