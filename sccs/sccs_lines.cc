// Whole-line input with pushback over a window of the file.
#include "sccs/sccs_lines.h"

#include <algorithm>
#include <cstring>

#include "common/diag.h"

namespace {

constexpr std::size_t kWindow = 256 * 1024;
// The first read after a jump out of the window: a deltatext reads a few
// runs here and there, and a whole window for each would cost more than
// the runs.  Reads double from there while the input is read on.
constexpr std::size_t kJumpRead = 4096;

// Moves the unread rest to the front and reads more after it; false when
// nothing more could be read.
bool refill(sccs_input &in)
{
    if (in.at_end)
        return false;
    if (in.cur > 0) {
        std::memmove(in.buf.data(), in.buf.data() + in.cur, in.len - in.cur);
        in.start += static_cast<off_t>(in.cur);
        in.len -= in.cur;
        in.cur = 0;
    }
    if (in.buf.size() < kWindow)
        in.buf.resize(kWindow);
    if (in.len == in.buf.size()) {
        // A line longer than the window: the window grows to hold it.
        std::size_t bigger = in.buf.size() * 2;
        if (bigger < in.buf.size())
            diag_fatal(1, 0, "Insufficient memory for operation");
        in.buf.resize(bigger);
    }
    std::size_t room = in.buf.size() - in.len;
    std::size_t want = in.next_read == 0 ? room : std::min(room, in.next_read);
    if (in.next_read != 0)
        in.next_read = in.next_read >= kWindow / 2 ? 0 : in.next_read * 2;
    std::size_t n = std::fread(in.buf.data() + in.len, 1, want, in.file);
    in.len += n;
    if (n == 0) {
        in.at_end = true;
        in.failed = std::ferror(in.file) != 0;
        return false;
    }
    return true;
}

} // namespace

bool read_line_refill(sccs_input &in, sccs_line &line)
{
    std::size_t scanned = in.len;
    for (;;) {
        const char *base = in.buf.data();
        const void *nl = in.len > scanned ? std::memchr(base + scanned, '\n', in.len - scanned) : nullptr;
        if (nl) {
            std::size_t end = static_cast<std::size_t>(static_cast<const char *>(nl) - base) + 1;
            line.data = base + in.cur;
            line.len = end - in.cur;
            in.cur = end;
            ++in.lines_read;
            return true;
        }
        std::size_t held = in.len - in.cur;
        if (!refill(in)) {
            if (in.cur == in.len) {
                line.len = 0;
                return false;
            }
            line.data = in.buf.data() + in.cur;
            line.len = in.len - in.cur;
            in.cur = in.len;
            ++in.lines_read;
            return true;
        }
        scanned = in.cur + held;
    }
}

bool read_control_line(sccs_input &in, sccs_line &line)
{
    while (read_line(in, line))
        if (line.is_control())
            return true;
    return false;
}

off_t line_tell(const sccs_input &in)
{
    return in.start + static_cast<off_t>(in.cur);
}

bool line_seek(sccs_input &in, off_t pos)
{
    if (pos >= in.start && pos <= in.start + static_cast<off_t>(in.len)) {
        in.cur = static_cast<std::size_t>(pos - in.start);
        in.failed = false;
        return true;
    }
    std::clearerr(in.file);
    if (pos < 0 || fseeko(in.file, pos, SEEK_SET) != 0)
        return false;
    in.start = pos;
    in.len = in.cur = 0;
    in.next_read = kJumpRead;
    in.at_end = false;
    in.failed = false;
    return true;
}

bool input_sum(sccs_input &in, off_t pos, unsigned long &sum)
{
    if (!line_seek(in, pos))
        return false;
    unsigned long total = 0;
    do {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(in.buf.data());
        for (std::size_t i = in.cur; i < in.len; ++i)
            total += p[i];
        in.cur = in.len;
    } while (refill(in));
    sum = total;
    return !in.failed;
}
