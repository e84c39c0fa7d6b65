// The SCCS header readers.
#include "sccs/sccs_header.h"

#include <algorithm>
#include <string_view>

#include "common/diag.h"
#include "format/keywords.h"
#include "sccs/sccs_revision.h"

namespace {

const char kEmptyLog[] = "*** empty log message ***";

// Reports a structural fault of the input file and fails.
bool fault(const sccs_context &ctx, const char *format)
{
    diag_error(0, format, ctx.input_name.c_str());
    return false;
}

bool is_space(char c)
{
    return c == ' ';
}
bool is_line_end(char c)
{
    return c == '\n' || c == '\r';
}
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A user name must be a word of the archive text (author, access list):
// printable, no blank, none of , : ; @, and no longer than a word may be.
bool is_archive_word(std::string_view name)
{
    if (name.empty() || name.size() > kRcsMaxWord)
        return false;
    for (char c : name)
        if (!rcs_is_word_char(c))
            return false;
    return true;
}

std::size_t skip_spaces(std::string_view s, std::size_t pos)
{
    while (pos < s.size() && is_space(s[pos]))
        ++pos;
    return pos;
}

// Text of an MR, comment or description line: without its final line
// feed and a carriage return before it, without leading spaces.
std::string_view free_text(std::string_view s)
{
    if (!s.empty() && s.back() == '\n')
        s.remove_suffix(1);
    if (!s.empty() && s.back() == '\r')
        s.remove_suffix(1);
    return s.substr(skip_spaces(s, 0));
}

// Appends a line unless it is empty and nothing has been kept yet.
void keep_line(std::vector<std::string> &lines, std::string_view text)
{
    if (!text.empty() || !lines.empty())
        lines.emplace_back(text);
}

// The characters from pos up to (not including) the first stop character
// or the end; pos moves to the stop.
template <typename Stop> std::string_view take_until(std::string_view s, std::size_t &pos, Stop stop)
{
    std::size_t start = pos;
    while (pos < s.size() && !stop(s[pos]))
        ++pos;
    return s.substr(start, pos - start);
}

// A serial number of at most 16 bits; the text must be all digits.
bool parse_serial(std::string_view digits, unsigned &value)
{
    if (digits.empty())
        return false;
    unsigned long v = 0;
    for (char c : digits) {
        if (!is_digit(c))
            return false;
        v = v * 10 + static_cast<unsigned long>(c - '0');
        if (v > 65535)
            return false;
    }
    value = static_cast<unsigned>(v);
    return true;
}

// The date field: every non-digit of the date and time becomes a dot, and
// so does the blank between them.
std::string join_date(std::string_view date, std::string_view time)
{
    std::string out;
    out.reserve(date.size() + time.size() + 1);
    for (char c : date)
        out += is_digit(c) ? c : '.';
    out += '.';
    for (char c : time)
        out += is_digit(c) ? c : '.';
    return out;
}

// The number of blank-separated fields from pos to the end of the line.
int fields_after(std::string_view s, std::size_t pos)
{
    int n = 0;
    while (pos < s.size() && !is_line_end(s[pos])) {
        ++n;
        while (pos < s.size() && !is_space(s[pos]) && !is_line_end(s[pos]))
            ++pos;
        pos = skip_spaces(s, pos);
    }
    return n;
}

// Written for a delta whose d line names no user.
const char kNoUser[] = "unknown";

// The user name as an archive word: every byte that no word may hold
// becomes "_", an empty name the stand-in, a long one is cut to the
// longest word.  False when the name had to change.
bool clean_user(std::string &user)
{
    if (is_archive_word(user))
        return true;
    if (user.empty())
        user = kNoUser;
    for (char &c : user)
        if (!rcs_is_word_char(c))
            c = '_';
    if (user.size() > kRcsMaxWord)
        user.resize(kRcsMaxWord);
    return false;
}

enum d_line_result { kDLineOk, kDLineShort, kDLineBad };

// Parses the fields of a d line after its key letter.
d_line_result parse_d_line(std::string_view s, sccs_delta &d)
{
    auto at_space = [](char c) { return is_space(c); };
    std::size_t pos = skip_spaces(s, 2);
    if (pos >= s.size())
        return kDLineShort;
    d.type = s[pos++];

    pos = skip_spaces(s, pos);
    if (pos >= s.size())
        return kDLineShort;
    d.sid = take_until(s, pos, at_space);

    pos = skip_spaces(s, pos);
    if (pos >= s.size())
        return kDLineShort;
    std::string_view date = take_until(s, pos, at_space);
    if (pos >= s.size() || pos + 1 >= s.size() || !is_digit(s[pos + 1]))
        return kDLineBad;
    ++pos;
    std::string_view time = take_until(s, pos, at_space);
    d.date = join_date(date, time);
    // The date becomes one word of the archive text (with two more
    // digits of the year at most).
    if (d.date.size() + 2 > kRcsMaxWord)
        return kDLineBad;

    // One blank ends the time; the user name may be empty, and then only
    // the two serials follow the blanks.
    if (pos < s.size())
        ++pos;
    std::size_t user_pos = pos;
    pos = skip_spaces(s, pos);
    if (pos >= s.size())
        return kDLineShort;
    bool no_user = pos > user_pos && fields_after(s, pos) == 2;
    d.user = no_user ? std::string_view() : take_until(s, pos, at_space);
    if (!no_user && pos >= s.size())
        return kDLineShort;

    pos = skip_spaces(s, pos);
    if (pos >= s.size())
        return kDLineShort;
    if (!parse_serial(take_until(s, pos, at_space), d.serial))
        return kDLineBad;

    pos = skip_spaces(s, pos);
    if (pos >= s.size())
        return kDLineShort;
    auto pred_end = [](char c) { return is_space(c) || is_line_end(c); };
    if (!parse_serial(take_until(s, pos, pred_end), d.pred))
        return kDLineBad;
    return kDLineOk;
}

// The serials that a list line names; anything but digits separates
// them, and a number above 16 bits names no delta.
void parse_serial_list(std::string_view s, std::vector<unsigned> &serials)
{
    for (std::size_t pos = 2; pos < s.size();) {
        if (!is_digit(s[pos])) {
            ++pos;
            continue;
        }
        unsigned serial = 0;
        if (parse_serial(take_until(s, pos, [](char c) { return !is_digit(c); }), serial) && serial > 0)
            serials.push_back(serial);
    }
}

// An optional i, x or g line, pushed back when absent.
bool read_delta_list(sccs_context &ctx, char key, std::vector<unsigned> &serials, const char *missing)
{
    if (!read_control_line(ctx.in, ctx.line))
        return fault(ctx, missing);
    if (ctx.line.key() != key) {
        ctx.line.pushback = true;
    } else {
        parse_serial_list(ctx.line.text(), serials);
    }
    return true;
}

// A run of m or c lines, appended to lines; leaves the following control
// line in the buffer.
bool read_log_lines(sccs_context &ctx, char key, std::vector<std::string> &lines, const char *missing)
{
    while (ctx.line.key() == key) {
        keep_line(lines, free_text(ctx.line.text().substr(2)));
        if (!read_control_line(ctx.in, ctx.line))
            return fault(ctx, missing);
    }
    return true;
}

// A statistics line as SCCS writes it: three counts joined by slashes
// (lines inserted, deleted and unchanged); what follows a blank is not read.
bool well_formed_stats(std::string_view s)
{
    std::size_t pos = skip_spaces(s, 2);
    for (int field = 0; field < 3; ++field) {
        if (field > 0 && (pos >= s.size() || s[pos++] != '/'))
            return false;
        std::size_t start = pos;
        while (pos < s.size() && is_digit(s[pos]))
            ++pos;
        if (pos == start)
            return false;
    }
    return pos == s.size() || is_space(s[pos]) || is_line_end(s[pos]);
}

// The delta table as read so far: the first entry of every serial.
struct table_index {
    std::vector<long> by_serial; // index into hist.deltas, -1 for none

    long find(unsigned serial) const { return serial < by_serial.size() ? by_serial[serial] : -1; }
    void add(unsigned serial, std::size_t index)
    {
        if (serial >= by_serial.size())
            by_serial.resize(serial + 1, -1);
        if (by_serial[serial] < 0)
            by_serial[serial] = static_cast<long>(index);
    }
};

enum serial_use { kSerialNew, kSerialRepeat, kSerialTaken };

// Whether the serial of d is already in the table: a second entry of the
// same delta (the same SID, predecessor and type, as damaged copies in
// old histories are, of which SCCS reads the first), or another delta's.
serial_use use_of_serial(const sccs_history &hist, const table_index &index, const sccs_delta &d)
{
    long first = index.find(d.serial);
    if (first < 0)
        return kSerialNew;
    const sccs_delta &f = hist.deltas[static_cast<std::size_t>(first)];
    return f.sid == d.sid && f.pred == d.pred && f.type == d.type ? kSerialRepeat : kSerialTaken;
}

// One entry of the delta table, from its d line on; stats tells whether
// its statistics line was sound, stats_line where it was.
bool read_delta_entry(sccs_context &ctx, table_index &index, bool stats, unsigned long stats_line)
{
    if (!read_control_line(ctx.in, ctx.line))
        return fault(ctx, "bad input file %s");
    if (ctx.line.key() != 'd')
        return fault(ctx, "missing control d line in SCCS file %s");
    unsigned long d_line = ctx.in.lines_read;
    sccs_delta d;
    switch (parse_d_line(ctx.line.text(), d)) {
    case kDLineShort:
        return fault(ctx, "unexpected end of control d line in SCCS file %s");
    case kDLineBad:
        return fault(ctx, "bad control d line in SCCS file %s");
    case kDLineOk:
        break;
    }
    if (!stats)
        diag_warning(0, "statistics of SCCS revision %s damaged at line %lu of SCCS file %s", d.sid.c_str(),
                     stats_line, ctx.input_name.c_str());
    serial_use use = use_of_serial(ctx.hist, index, d);
    if (use == kSerialTaken) {
        diag_error(0, "serial number of SCCS revision %s is not unique in SCCS file %s", d.sid.c_str(),
                   ctx.input_name.c_str());
        return false;
    }
    bool repeat = use == kSerialRepeat;
    if (!repeat && !clean_user(d.user))
        diag_warning(0, "user name of SCCS revision %s written as %s in SCCS file %s", d.sid.c_str(),
                     d.user.c_str(), ctx.input_name.c_str());
    sccs_lists lists {d.serial, {}, {}, {}};
    if (!read_delta_list(ctx, 'i', lists.included,
                         "missing control i, x, g, m, c or e line in SCCS file %s") ||
        !read_delta_list(ctx, 'x', lists.excluded, "missing control x, g, m, c or e line in SCCS file %s") ||
        !read_delta_list(ctx, 'g', lists.ignored, "missing control g, m, c or e line in SCCS file %s"))
        return false;
    if (!read_control_line(ctx.in, ctx.line))
        return fault(ctx, "missing control m, c or e line in SCCS file %s");
    if (!read_log_lines(ctx, 'm', d.mr_lines, "missing control m, c or e line in SCCS file %s") ||
        !read_log_lines(ctx, 'c', d.comment_lines, "missing control c or e line in SCCS file %s"))
        return false;
    if (ctx.line.key() != 'e')
        return fault(ctx, "missing control e line in SCCS file %s");
    if (repeat) {
        diag_warning(0, "repeated entry of SCCS revision %s skipped at line %lu of SCCS file %s",
                     d.sid.c_str(), d_line, ctx.input_name.c_str());
        return true;
    }
    if (!lists.included.empty() || !lists.excluded.empty() || !lists.ignored.empty())
        ctx.hist.lists.push_back(std::move(lists));
    if (d.comment_lines.empty())
        d.comment_lines.emplace_back(kEmptyLog);
    index.add(d.serial, ctx.hist.deltas.size());
    ctx.hist.deltas.push_back(std::move(d));
    return true;
}

// One f line: false after reporting a fault.
bool read_flag_line(sccs_context &ctx)
{
    std::string_view s = ctx.line.text();
    std::size_t pos = skip_spaces(s, 2);
    if (pos >= s.size() || is_line_end(s[pos]))
        return fault(ctx, "bad control f line in SCCS file %s");
    char flag = s[pos++];
    if (flag == 'j') {
        ctx.joint_edit = true;
    } else if (flag == 'e') {
        // Value 1: every text line is encoded, as admin -b writes binary files.
        pos = skip_spaces(s, pos);
        ctx.encoded = pos < s.size() && s[pos] == '1' &&
            (pos + 1 == s.size() || is_space(s[pos + 1]) || is_line_end(s[pos + 1]));
    } else if (flag == 'd') {
        pos = skip_spaces(s, pos);
        if (pos >= s.size())
            return fault(ctx, "unexpected end of d flag line in SCCS file %s");
        auto stop = [](char c) { return is_space(c) || is_line_end(c); };
        ctx.hist.default_rev = take_until(s, pos, stop);
        ctx.hist.has_default_rev = true;
        if (classify_revision(ctx.hist.default_rev) == kRevMalformed)
            return fault(ctx, "bad revision in d flag in SCCS file %s");
    }
    return true;
}

} // namespace

bool read_checksum_line(sccs_context &ctx)
{
    if (!read_control_line(ctx.in, ctx.line))
        return fault(ctx, "input file %s not in SCCS format");
    if (ctx.line.key() != 'h') {
        ctx.line.pushback = true;
        return true;
    }
    // Five digits as SCCS writes it; anything else matches no contents.
    std::string_view digits = free_text(ctx.line.text().substr(2));
    unsigned long value = 0;
    bool valid = !digits.empty() && digits.size() <= 9;
    for (char c : digits) {
        if (!is_digit(c))
            valid = false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    ctx.hist.has_checksum = true;
    ctx.hist.checksum_valid = valid;
    ctx.hist.checksum = valid ? value : 0;
    ctx.hist.checksum_from = line_tell(ctx.in);
    return true;
}

bool read_delta_table(sccs_context &ctx)
{
    table_index index;
    for (;;) {
        if (!read_control_line(ctx.in, ctx.line))
            return fault(ctx, "bad input file %s");
        if (ctx.line.key() != 's') {
            ctx.line.pushback = true;
            return true;
        }
        if (!read_delta_entry(ctx, index, well_formed_stats(ctx.line.text()), ctx.in.lines_read))
            return false;
    }
}

bool read_user_list(sccs_context &ctx)
{
    if (!read_control_line(ctx.in, ctx.line))
        return fault(ctx, "missing control u line in SCCS file %s");
    if (ctx.line.key() != 'u') {
        ctx.line.pushback = true;
        return true;
    }
    std::size_t first = ctx.hist.users.size();
    for (;;) {
        if (!read_line(ctx.in, ctx.line))
            return fault(ctx, "missing username in SCCS file %s");
        if (ctx.line.is_control()) {
            if (ctx.line.key() == 'U') {
                // Each name goes in front of the earlier ones.
                std::reverse(ctx.hist.users.begin() + static_cast<long>(first), ctx.hist.users.end());
                return true;
            }
            return fault(ctx, "missing control U line in SCCS file %s");
        }
        std::string_view s = ctx.line.text();
        std::size_t pos = skip_spaces(s, 0);
        if (pos >= s.size())
            return fault(ctx, "bad username in SCCS file %s");
        if (is_letter(s[pos])) {
            auto stop = [](char c) { return is_space(c) || is_line_end(c); };
            std::string_view name = take_until(s, pos, stop);
            if (!is_archive_word(name))
                return fault(ctx, "bad username in SCCS file %s");
            ctx.hist.users.emplace_back(name);
        }
    }
}

bool read_flags(sccs_context &ctx)
{
    const char missing[] = "missing control f or t line in SCCS file %s";
    if (!read_control_line(ctx.in, ctx.line))
        return fault(ctx, missing);
    while (ctx.line.key() == 'f') {
        if (!read_flag_line(ctx))
            return false;
        if (!read_control_line(ctx.in, ctx.line))
            return fault(ctx, missing);
    }
    ctx.line.pushback = true;
    return true;
}

bool read_description(sccs_context &ctx)
{
    if (!read_control_line(ctx.in, ctx.line))
        return fault(ctx, "missing control t line in SCCS file %s");
    if (ctx.line.key() != 't')
        return fault(ctx, "expecting control t line in SCCS file %s");
    for (;;) {
        if (!read_line(ctx.in, ctx.line))
            return fault(ctx, "missing comment in SCCS file %s");
        if (ctx.line.is_control()) {
            if (ctx.line.key() == 'T')
                return true;
            return fault(ctx, "missing control T line in SCCS file %s");
        }
        keep_line(ctx.hist.desc_lines, free_text(ctx.line.text()));
    }
}

void check_checksum(sccs_context &ctx)
{
    if (!ctx.hist.has_checksum)
        return;
    off_t back = line_tell(ctx.in);
    unsigned long sum = 0;
    bool read = input_sum(ctx.in, ctx.hist.checksum_from, sum);
    if (read && (!ctx.hist.checksum_valid || (sum & 0xffff) != ctx.hist.checksum))
        diag_warning(0, "checksum of SCCS file %s does not match its contents", ctx.input_name.c_str());
    line_seek(ctx.in, back);
}

bool read_header(sccs_context &ctx)
{
    if (!read_checksum_line(ctx) || !read_delta_table(ctx) || !read_user_list(ctx) || !read_flags(ctx) ||
        !read_description(ctx))
        return false;
    check_checksum(ctx);
    return true;
}
