// Pre-scan of deltas and rebuilding of full revision texts.
#include "pvcs/pvcs_text.h"

#include <cerrno>

#include "common/diag.h"
#include "format/quoting.h"
#include "pvcs/pvcs_reader.h"
#include "pvcs/pvcs_temp.h"

namespace {

// Scans deltas to see how their archive can be converted, and rebuilds full revision texts in
// temporary files. Both paths read operations through read_delta_op from the input's single
// stream, so each operation must be consumed completely before the next is read. A rebuild seeks
// to the stored text, then either copies it whole or replays its delta against the base's
// temporary file, so the base must be built first and its file still exist. The size and line
// count that finish_file records in a revision serve as limits when that revision becomes a base.
constexpr size_t kCopyChunk = 64 * 1024;

// Counts the bytes and lines of a text as it is written.
struct text_count {
    int64_t bytes = 0;
    int64_t line_feeds = 0;
    // Stays -1 until a byte arrives; an empty add leaves it alone, so a text may arrive in chunks
    // of any size.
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
    // A last line without a line feed counts too: "a\nb" has one line feed and gives 2 lines,
    // "a\n" gives 1, and an empty text gives 0.
    int64_t lines() const { return line_feeds + (bytes > 0 && last != '\n' ? 1 : 0); }
};

// The revision's text being written to its temporary file.
struct text_file {
    // Borrowed, not owned: whoever holds the stream must still close it, also after a failed
    // write.
    std::FILE *stream;
    const pvcs_input &in;
    const pvcs_revision &rev;
};

void report_write_error(const text_file &file)
{
    diag_error(1, "%s: writing temp file %s for rev %s", file.in.name.c_str(), file.rev.temp_name.c_str(),
               file.rev.number.c_str());
}

// Writes n bytes; false after reporting when they cannot be written (a
// full disk).
bool write_bytes(const text_file &file, const char *data, size_t n)
{
    if (std::fwrite(data, 1, n, file.stream) == n)
        return true;
    report_write_error(file);
    return false;
}

// Copies n bytes of the input to the file (and the deltatext); false on a
// short read or a failed write (reported).
bool copy_input(pvcs_input &in, char type, uint32_t n, const text_file &file, std::FILE *deltatext,
                text_count &count)
{
    char buf[kCopyChunk];
    uint32_t done = 0;
    while (done < n) {
        // The last chunk is cut to what remains, so no byte after the text is consumed: 150000
        // bytes are read as 65536, 65536 and 18928.
        size_t want = n - done < kCopyChunk ? n - done : kCopyChunk;
        size_t got = std::fread(buf, 1, want, in.stream);
        if (!write_bytes(file, buf, got))
            return false;
        if (deltatext)
            rcs_write_quoted(deltatext, buf, got);
        count.add(buf, got);
        done += static_cast<uint32_t>(got);
        // Tested after the write and the counting, so the figure reported includes the bytes of
        // the short chunk.
        if (got != want) {
            diag_error(system_text_of(in.stream), "%s: record type '%c' sought %d bytes; got %d",
                       in.name.c_str(), type, static_cast<int>(n), static_cast<int>(done));
            return false;
        }
    }
    return true;
}

// Tells the caller what is left to report: kWriteFailed has been reported by write_bytes, while
// kBaseEnded has not.
enum class base_copy { kDone, kBaseEnded, kWriteFailed };

// Copies n bytes of the base file.
base_copy copy_base(std::FILE *base, uint32_t n, const text_file &file, text_count &count)
{
    char buf[kCopyChunk];
    uint32_t done = 0;
    while (done < n) {
        size_t want = n - done < kCopyChunk ? n - done : kCopyChunk;
        size_t got = std::fread(buf, 1, want, base);
        if (!write_bytes(file, buf, got))
            return base_copy::kWriteFailed;
        count.add(buf, got);
        done += static_cast<uint32_t>(got);
        if (got != want)
            return base_copy::kBaseEnded;
    }
    return base_copy::kDone;
}

// Closes the text's file; once all of it is written, records its size in
// the revision and the input's rebuilt bytes.  Returns 0, or -1 after
// reporting a failed write.
int finish_file(pvcs_input &in, std::FILE *file, pvcs_revision &rev, const text_count &count)
{
    const text_file f {file, in, rev};
    // Flushing first brings out errors of data still buffered, such as a full disk, before the
    // stream is closed and its error flag is gone.
    bool failed = std::fflush(file) != 0 || std::ferror(file);
    if (failed)
        report_write_error(f);
    // The file is closed even after a failed flush, but a failure here is reported only if none
    // was before, so one text gives one message.
    if (std::fclose(file) != 0 && !failed) {
        report_write_error(f);
        failed = true;
    }
    if (failed)
        return -1;
    // Reached only when the whole text is written, so a failed revision adds nothing to the
    // input's total.
    rev.text_bytes = count.bytes;
    rev.text_lines = count.lines();
    in.rebuilt += count.bytes;
    return 0;
}

// False, after reporting, when n more bytes would take the revision's text
// past its bound, or the archive's rebuilt texts past theirs.
bool within_bound(const pvcs_input &in, const pvcs_revision &rev, const text_count &count, uint32_t n)
{
    // Checked before the n bytes are copied, so an oversized operation writes nothing. For an
    // archive of 1000 bytes the bound is 64 * 1000 + 1048576 = 1112576 bytes.
    const int64_t bound = rebuilt_text_bound::of(in.size);
    const int64_t text = count.bytes + static_cast<int64_t>(n);
    if (text > bound) {
        diag_error(0, "%s: rev %s would be rebuilt to more than %lld bytes", in.name.c_str(),
                   rev.number.c_str(), static_cast<long long>(bound));
        return false;
    }
    const int64_t total = rebuilt_total_limit(in);
    // in.rebuilt holds finished texts only; the current one is added here as a whole and joins the
    // total in finish_file, so it is not counted twice.
    if (in.rebuilt + text > total) {
        diag_error(0,
                   "%s: the texts rebuilt up to rev %s would pass %lld bytes in all (pvcstextlimit raises "
                   "the bound)",
                   in.name.c_str(), rev.number.c_str(), static_cast<long long>(total));
        return false;
    }
    return true;
}

// Replays the delta by bytes alone; the line numbers n2 are read but not used. Takes over `file`
// and closes it on every path, so the caller must not touch it afterwards.
int rebuild_from_delta(pvcs_input &in, const pvcs_revision *base, pvcs_revision &rev, std::FILE *file,
                       int64_t body_end)
{
    const text_file out {file, in, rev};
    text_count count;
    if (!base || base->temp_name.empty()) {
        std::fclose(file);
        diag_error(0, "%s: no base text for the delta of rev %s", in.name.c_str(), rev.number.c_str());
        return -1;
    }
    std::FILE *from = std::fopen(base->temp_name.c_str(), "rbe");
    if (!from) {
        // fclose may change errno, so the value from the failed fopen is kept for the message.
        int saved = errno;
        std::fclose(file);
        errno = saved;
        diag_error(1, "opening temp file %s for rev %s", base->temp_name.c_str(), rev.number.c_str());
        return -1;
    }
    // Only 'e' sets this to 0; every other way out of the loop has already reported its error and
    // leaves it at -1.
    int result = -1;
    for (;;) {
        int op;
        uint32_t n1, n2;
        if (read_delta_op(in, rev.number, body_end, op, n1, n2) != 0)
            break;
        if (op == 's') {
            // A position equal to the base's size is allowed: a delta may move to the very end
            // before it inserts or ends.
            if (n1 > base->text_bytes) {
                report_past_base(in, rev);
                break;
            }
            if (fseeko(from, static_cast<off_t>(n1), SEEK_SET) != 0) {
                diag_error(1, "%s: seeking in rev %s", base->temp_name.c_str(), rev.number.c_str());
                break;
            }
        } else if (op == 'c') {
            if (!within_bound(in, rev, count, n1))
                break;
            // Reads on from wherever the last 's' or copy left the base's stream, so consecutive
            // copies need no 's' between them.
            base_copy copied = copy_base(from, n1, out, count);
            if (copied == base_copy::kBaseEnded)
                report_past_base(in, rev);
            if (copied != base_copy::kDone)
                break;
        } else if (op == 'i') {
            if (!within_bound(in, rev, count, n1) || !copy_input(in, 'F', n1, out, nullptr, count))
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
    return finish_file(in, file, rev, count);
}

} // namespace

int64_t rebuilt_total_limit(const pvcs_input &in)
{
    // Tests whether the setting is present, not its value: a limit given as 0 is used as 0 rather
    // than replaced by the default.
    return in.settings->text_limit ? *in.settings->text_limit : rebuilt_total_bound::of(in.size);
}

void report_past_base(pvcs_input &in, const pvcs_revision &rev)
{
    diag_error(0, "%s: rev %s copies past the end of its base", in.name.c_str(), rev.number.c_str());
}

int read_delta_op(pvcs_input &in, const std::string &number, int64_t body_end, int &op, uint32_t &n1,
                  uint32_t &n2)
{
    // Even an operation without numbers needs one byte, hence >=. The check after the numbers uses
    // > because they may end exactly at body_end.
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
    // 'e' and unknown letters return 0 with n1 and n2 left unset, so callers must look at op
    // before using them and must reject unknown letters themselves.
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

int scan_delta(pvcs_input &in, pvcs_archive &archive, const std::string &number, int64_t body_end)
{
    // All of these count in the base text, not in the new one. The end mark is where the last copy
    // or insertion left off; later work must not start before it.
    int64_t p = 0, m = 0, l = 0; // base position, end mark, base line
    int64_t ml = 0; // the end mark's line
    bool open_line = false; // the last insertion ended inside a line
    for (;;) {
        int op;
        uint32_t n1, n2;
        if (read_delta_op(in, number, body_end, op, n1, n2) != 0)
            return -1;
        if (op == 'c' || op == 'i') {
            // A missing last line feed matters only if more text follows; an insertion followed by
            // 'e' may end inside a line.
            if (open_line)
                archive.unaligned_insert = true;
            open_line = false;
        }
        switch (op) {
        // A move backwards is not flagged here but at the next copy, insertion or end. After
        // copying 10 bytes from 0, "s 0 0" followed by a copy finds p = 0 below m = 10 and sets
        // out_of_order.
        case 's':
            // Bytes passed over without whole lines (or lines without bytes)
            // cannot be deleted by a line-numbered script.
            if ((n1 > p) != (n2 > l) || (n1 < p) != (n2 < l))
                archive.unaligned_insert = true;
            p = n1;
            l = n2;
            break;
        case 'c':
            if (p < m || l < ml)
                archive.out_of_order = true;
            if ((n1 == 0) != (n2 == 0))
                archive.unaligned_insert = true;
            p += n1;
            l += n2;
            m = p;
            ml = l;
            break;
        case 'i': {
            if (p < m || l < ml)
                archive.out_of_order = true;
            // Inserting consumes nothing of the base, so p stays, but the mark moves up to it: an
            // insertion at byte 20 rules out a later copy from byte 10.
            m = p;
            ml = l;
            if (input_tell(in) + n1 > body_end) {
                // No system call failed here, so a value left over from earlier is cleared before
                // reporting.
                errno = 0;
                diag_error(1, "%s: scanning over insert in rev %s", in.name.c_str(), number.c_str());
                return -1;
            }
            // Once the archive is known to be binary, inserted bytes are skipped unread, and their
            // line counts are no longer checked.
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
            // Cannot clear an earlier true, since that case has left the switch above.
            archive.binary = (result == 1);
            open_line = (n1 > 0 && last != '\n');
            // A line count that the inserted text does not bear out cannot be
            // used for a line-numbered script.
            if (n2 != feeds + (open_line ? 1u : 0u))
                archive.unaligned_insert = true;
            break;
        }
        case 'e':
            if (p < m || l < ml)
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
    // A negative position is refused before any seek. The position is that of the length field,
    // not of the record's type letter, as the length is read straight from it.
    if (rev.text_position < 0 || input_seek(in, rev.text_position) != 0) {
        diag_error(1, "%s: positioning at rev %s", in.name.c_str(), rev.number.c_str());
        return -1;
    }
    return read_length(in, rev.kind == text_kind::kDelta ? 'F' : 'G', length);
}

// After a failure past the first step, the temporary file may remain and rev keeps its name, so
// the caller still has to call remove_revision_text.
int build_revision_text(pvcs_input &in, const pvcs_revision *base, pvcs_revision &rev, std::FILE *deltatext)
{
    if (pvcs_temp_create(rev.temp_name) != 0) {
        diag_error(1, "creating temp name for rev %s", rev.number.c_str());
        return -1;
    }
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
    if (rev.kind == text_kind::kFull) {
        text_count count;
        if (!within_bound(in, rev, count, length) ||
            !copy_input(in, 'G', length, {file, in, rev}, deltatext, count)) {
            std::fclose(file);
            return -1;
        }
        return finish_file(in, file, rev, count);
    }
    // The input now stands at the first byte of the body, so adding the length gives the end of
    // the delta. `file` is handed over here and closed by the callee.
    return rebuild_from_delta(in, base, rev, file, input_tell(in) + length);
}

void remove_revision_text(pvcs_revision &rev)
{
    pvcs_temp_remove(rev.temp_name);
}
