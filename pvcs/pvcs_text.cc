// Pre-scan of deltas and rebuilding of full revision texts.
#include "pvcs/pvcs_text.h"

#include <cerrno>

#include "common/diag.h"
#include "common/rcsformat.h"
#include "pvcs/pvcs_reader.h"
#include "pvcs/pvcs_temp.h"

namespace {

constexpr size_t kCopyChunk = 64 * 1024;

// Counts the bytes and lines of a text as it is written.
struct text_count {
    int64_t bytes = 0;
    int64_t line_feeds = 0;
    // Stays -1 until a byte has been seen; it is kept between calls, so a text may arrive in
    // pieces of any size.
    int last = -1;
    void add(const char *data, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (data[i] == '\n')
                ++line_feeds;
        if (n)
            last = static_cast<unsigned char>(data[n - 1]);
        bytes += static_cast<int64_t>(n);
    }
    // An unfinished last line counts too: "a\nb" has one line feed but two lines, "a\n" has one
    // line, and an empty text has none.
    int64_t lines() const { return line_feeds + (bytes > 0 && last != '\n' ? 1 : 0); }
};

// Copies n bytes of the input to the file (and the deltatext); false on a
// short read (reported).
bool copy_input(pvcs_input &in, char type, uint32_t n, std::FILE *file, std::FILE *deltatext,
                text_count &count)
{
    char buf[kCopyChunk];
    uint32_t done = 0;
    while (done < n) {
        size_t want = n - done < kCopyChunk ? n - done : kCopyChunk;
        size_t got = std::fread(buf, 1, want, in.stream);
        // What was read is written and counted even when the read fell short, so the report can
        // give the true number of bytes. The files stay open; closing them is left to the caller.
        std::fwrite(buf, 1, got, file);
        if (deltatext)
            rcs_write_quoted(deltatext, buf, got);
        count.add(buf, got);
        done += static_cast<uint32_t>(got);
        if (got != want) {
            diag_error(system_text_of(in.stream), "%s: record type '%c' sought %d bytes; got %d",
                       in.name.c_str(), type, static_cast<int>(n), static_cast<int>(done));
            return false;
        }
    }
    return true;
}

// Copies n bytes of the base file; false when the base ends first.
bool copy_base(std::FILE *base, uint32_t n, std::FILE *file, text_count &count)
{
    char buf[kCopyChunk];
    uint32_t done = 0;
    while (done < n) {
        size_t want = n - done < kCopyChunk ? n - done : kCopyChunk;
        size_t got = std::fread(buf, 1, want, base);
        std::fwrite(buf, 1, got, file);
        count.add(buf, got);
        done += static_cast<uint32_t>(got);
        // Nothing is reported here; the caller knows which revision asked for the bytes and
        // reports it.
        if (got != want)
            return false;
    }
    return true;
}

// Closes the file and records the size counted while writing. A later delta that uses this
// revision as its base has its 's' positions checked against text_bytes.
void finish_file(std::FILE *file, pvcs_revision &rev, const text_count &count)
{
    diag_flush(file);
    std::fclose(file);
    rev.text_bytes = count.bytes;
    rev.text_lines = count.lines();
}

// False, after reporting, when n more bytes would take the revision's text
// past the bound.
bool within_bound(const pvcs_input &in, const pvcs_revision &rev, const text_count &count, uint32_t n)
{
    // An archive of 1000 bytes gives 64 * 1000 + 1048576 = 1112576. The sum below is made in 64
    // bits, so a large n cannot wrap round and pass.
    const int64_t bound = rebuilt_text_bound::of(in.size);
    if (count.bytes + static_cast<int64_t>(n) <= bound)
        return true;
    diag_error(0, "%s: rev %s would be rebuilt to more than %lld bytes", in.name.c_str(), rev.number.c_str(),
               static_cast<long long>(bound));
    return false;
}

// Takes over the open file and closes it on each way out. Operations run in stored order, reading
// the base through its own stream, which starts at byte 0. The line counts (n2) play no part in
// rebuilding.
int rebuild_from_delta(pvcs_input &in, const pvcs_revision *base, pvcs_revision &rev, std::FILE *file,
                       int64_t body_end)
{
    text_count count;
    // The base must have been built earlier and its temporary file not yet removed.
    if (!base || base->temp_name.empty()) {
        std::fclose(file);
        diag_error(0, "%s: no base text for the delta of rev %s", in.name.c_str(), rev.number.c_str());
        return -1;
    }
    std::FILE *from = std::fopen(base->temp_name.c_str(), "rbe");
    if (!from) {
        // Flushing and closing may change errno, so the value from the failed fopen is kept for
        // the report.
        int saved = errno;
        diag_flush(file);
        std::fclose(file);
        errno = saved;
        diag_error(1, "opening temp file %s for rev %s", base->temp_name.c_str(), rev.number.c_str());
        return -1;
    }
    // Only an 'e' turns this into success; leaving the loop in another way counts as failure.
    int result = -1;
    for (;;) {
        int op;
        uint32_t n1, n2;
        if (read_delta_op(in, rev.number, body_end, op, n1, n2) != 0)
            break;
        if (op == 's') {
            // Seeking past the end of a file succeeds, so the position has to be compared by hand.
            // A position equal to the size is allowed: it is where a delta moves when the base's
            // tail was removed.
            if (n1 > base->text_bytes) {
                report_past_base(in, rev);
                break;
            }
            if (fseeko(from, static_cast<off_t>(n1), SEEK_SET) != 0) {
                diag_error(1, "%s: seeking in rev %s", base->temp_name.c_str(), rev.number.c_str());
                break;
            }
        } else if (op == 'c') {
            // The bound is tested before the copy, so an oversized text is refused without writing
            // the excess to disk.
            if (!within_bound(in, rev, count, n1))
                break;
            if (!copy_base(from, n1, file, count)) {
                report_past_base(in, rev);
                break;
            }
        } else if (op == 'i') {
            if (!within_bound(in, rev, count, n1) || !copy_input(in, 'F', n1, file, nullptr, count))
                break;
        } else if (op == 'e') {
            result = 0;
            break;
        } else {
            diag_error(0, "%s: unknown edit in rev %s", in.name.c_str(), rev.number.c_str());
            break;
        }
    }
    std::fclose(from);
    if (result != 0) {
        std::fclose(file);
        return -1;
    }
    finish_file(file, rev, count);
    return 0;
}

} // namespace

void report_past_base(pvcs_input &in, const pvcs_revision &rev)
{
    diag_error(0, "%s: rev %s copies past the end of its base", in.name.c_str(), rev.number.c_str());
}

int read_delta_op(pvcs_input &in, const std::string &number, int64_t body_end, int &op, uint32_t &n1,
                  uint32_t &n2)
{
    // Checked before the letter is read and again after the numbers, because the numbers may cross
    // the end of the record although the letter did not. Ending exactly at body_end is accepted
    // the second time.
    if (input_tell(in) >= body_end) {
        diag_error(0, "%s: delta of rev %s runs past the end of its record", in.name.c_str(), number.c_str());
        return -1;
    }
    op = std::getc(in.stream);
    if (op == EOF) {
        diag_error(system_text_of(in.stream), "%s: record type '%c' sought %d bytes; got %d", in.name.c_str(),
                   'F', 1, 0);
        return -1;
    }
    // For 'e' and for unknown letters n1 and n2 are left unset, and callers must not read them.
    // Telling an unknown letter from 'e' is also the caller's job.
    if (op != 's' && op != 'c' && op != 'i')
        return 0;
    if (read_length(in, 'F', n1) != 0 || read_length(in, 'F', n2) != 0)
        return -1;
    if (input_tell(in) > body_end) {
        diag_error(0, "%s: delta of rev %s runs past the end of its record", in.name.c_str(), number.c_str());
        return -1;
    }
    return 0;
}

// Walks the operations without building any text. The archive's flags are raised here and not
// lowered, so they add up over all deltas scanned.
int scan_delta(pvcs_input &in, pvcs_archive &archive, const std::string &number, int64_t body_end)
{
    // Copying 10 bytes from 0 sets p and m to 10. If 's' then moves p to 4, the next copy,
    // insertion or 'e' finds 4 < 10 and marks the delta as out of order.
    int64_t p = 0, m = 0, l = 0; // base position, end mark, base line
    bool open_line = false; // the last insertion ended inside a line
    for (;;) {
        int op;
        uint32_t n1, n2;
        if (read_delta_op(in, number, body_end, op, n1, n2) != 0)
            return -1;
        if (op == 'c' || op == 'i') {
            // An insertion may end inside a line if it is the last text of the delta. An 's' in
            // between does not clear the mark, since it adds no text.
            if (open_line)
                archive.unaligned_insert = true;
            open_line = false;
        }
        switch (op) {
        case 's':
            // Bytes passed over without whole lines (or lines without bytes)
            // cannot be deleted by a line-numbered script.
            if ((n1 > p) != (n2 > l))
                archive.unaligned_insert = true;
            // Moving back is not judged here; the comparison with m is made by the operation that
            // follows.
            p = n1;
            l = n2;
            break;
        case 'c':
            if (p < m)
                archive.out_of_order = true;
            if ((n1 == 0) != (n2 == 0))
                archive.unaligned_insert = true;
            p += n1;
            l += n2;
            m = p;
            break;
        case 'i': {
            if (p < m)
                archive.out_of_order = true;
            // An insertion uses up no base bytes, so p stays put, but later work must not start
            // before this point.
            m = p;
            if (input_tell(in) + n1 > body_end) {
                // No system call failed in this case, so an old errno must not find its way into
                // the report.
                errno = 0;
                diag_error(1, "%s: scanning over insert in rev %s", in.name.c_str(), number.c_str());
                return -1;
            }
            // Once the archive is known to be binary, line counts no longer matter and the
            // inserted bytes are just skipped.
            if (archive.binary) {
                if (input_skip(in, n1) != 0) {
                    diag_error(1, "%s: scanning over insert in rev %s", in.name.c_str(), number.c_str());
                    return -1;
                }
                break;
            }
            int last = -1;
            uint32_t feeds = 0;
            int result = looks_binary(in, 'F', n1, &last, &feeds);
            if (result < 0)
                return -1;
            // Reached only while the flag is still false, so a text-like insertion cannot undo an
            // earlier binary finding.
            archive.binary = (result == 1);
            // Inserting "a\nb" gives one feed and an open line, so n2 must be 2 to agree.
            open_line = (n1 > 0 && last != '\n');
            // A line count that the inserted text does not bear out cannot be
            // used for a line-numbered script.
            if (n2 != feeds + (open_line ? 1u : 0u))
                archive.unaligned_insert = true;
            break;
        }
        case 'e':
            // Catches a final move backwards that no copy or insertion followed.
            if (p < m)
                archive.out_of_order = true;
            return 0;
        default:
            diag_error(0, "%s: unknown edit found in rev %s", in.name.c_str(), number.c_str());
            return -1;
        }
    }
}

int seek_revision_text(pvcs_input &in, const pvcs_revision &rev, uint32_t &length)
{
    // A negative position is refused before any seek is tried.
    if (rev.text_position < 0 || input_seek(in, rev.text_position) != 0) {
        diag_error(1, "%s: positioning at rev %s", in.name.c_str(), rev.number.c_str());
        return -1;
    }
    return read_length(in, rev.kind == text_kind::delta ? 'F' : 'G', length);
}

// The order matters: the temporary name is stored in the revision first, so after a later failure
// the file can still be deleted through remove_revision_text.
int build_revision_text(pvcs_input &in, const pvcs_revision *base, pvcs_revision &rev, std::FILE *deltatext)
{
    if (pvcs_temp_create(rev.temp_name) != 0) {
        diag_error(1, "creating temp name for rev %s", rev.number.c_str());
        return -1;
    }
    // The file already exists and is opened for overwriting; the "e" closes it in programs started
    // later.
    std::FILE *file = std::fopen(rev.temp_name.c_str(), "wbe");
    if (!file) {
        diag_error(1, "creating temp file %s for rev %s", rev.temp_name.c_str(), rev.number.c_str());
        return -1;
    }
    uint32_t length;
    if (seek_revision_text(in, rev, length) != 0) {
        std::fclose(file);
        return -1;
    }
    // No bound is needed for a stored full text, because its bytes come straight from the archive
    // and cannot outnumber it.
    if (rev.kind == text_kind::full) {
        text_count count;
        if (!copy_input(in, 'G', length, file, deltatext, count)) {
            std::fclose(file);
            return -1;
        }
        finish_file(file, rev, count);
        return 0;
    }
    // The input now stands at the first byte of the body, so adding the length gives its end: a
    // body at 500 with length 40 must end by 540.
    return rebuild_from_delta(in, base, rev, file, input_tell(in) + length);
}

void remove_revision_text(pvcs_revision &rev)
{
    // An empty name is ignored, so a second call does no harm. Afterwards the revision can no
    // longer serve as a base.
    pvcs_temp_remove(rev.temp_name);
}
