// Reader of PVCS archives.
#include "pvcs/pvcs_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/diag.h"
#include "format/dates.h"
#include "common/utcdate.h"
#include "pvcs/pvcs_text.h"

namespace {

constexpr size_t kReadChunk = 64 * 1024; // long bodies grow in pieces, never by a trusted length
constexpr size_t kWordLimit = 30; // characters kept of a cleaned word or identifier
constexpr int kBinaryLine = 2048; // a line this long makes the content binary

// Compares ASCII ranges directly, so unlike isalpha the answer does not change with the locale,
// and bytes of 0x80 and up count as neither letters nor digits.
bool is_letter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}
bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reports a truncated read and nothing more; the callers return -1 themselves. system_text_of runs
// first so that a plain early end of file does not drag an old errno text into the message.
void short_read(pvcs_input &in, char type, uint32_t sought, size_t got)
{
    diag_error(system_text_of(in.stream), "%s: record type '%c' sought %d bytes; got %d", in.name.c_str(),
               type, static_cast<int>(sought), static_cast<int>(got));
}

std::string up_to_nul(const std::string &bytes)
{
    // c_str() ends in a NUL of its own, so a body without one comes back whole.
    return bytes.substr(0, std::strlen(bytes.c_str()));
}

// A count byte and the counted text after it, cut at its first NUL.
int read_counted_text(pvcs_input &in, char type, std::string &text)
{
    // The count is a single byte, so at most 255 bytes of text follow, and a count of 0 gives an
    // empty text.
    int n = std::getc(in.stream);
    if (n == EOF) {
        short_read(in, type, 1, 0);
        return -1;
    }
    std::string bytes;
    if (read_counted(in, type, static_cast<uint32_t>(n), bytes) != 0)
        return -1;
    text = up_to_nul(bytes);
    return 0;
}

int skip_body(pvcs_input &in, char type, uint32_t length)
{
    if (input_skip(in, length) != 0) {
        diag_error(1, "%s: could not skip over '%c' record", in.name.c_str(), type);
        return -1;
    }
    return 0;
}

// Types whose body is passed over by its length. The parameter must be the int from getc: 0xE1
// held in a signed char would be negative and never match.
bool is_skipped_type(int type)
{
    static const char kSkipped[] = "@ACJKLMNQUWXYZ[\\]^_";
    return (type != 0 && std::strchr(kSkipped, type) != nullptr) || type == 0xE1;
}

// State carried from record to record. A 'B' record sets current, and the D, E, F, G and O records
// that follow fill in that revision until the next 'B' replaces it.
struct reading {
    pvcs_input &in;
    pvcs_archive &archive;
    pvcs_revision *current = nullptr;
};

// Returns 0 when a revision is open and -1 after reporting otherwise, so handle_record can test it
// before a handler dereferences current. The default case serves 'O'.
int need_current(reading &r, char type)
{
    if (r.current)
        return 0;
    const char *name = r.in.name.c_str();
    switch (type) {
    case 'D':
        diag_error(0, "%s: checkin date before version no.", name);
        break;
    case 'E':
        diag_error(0, "%s: log message before version no.", name);
        break;
    case 'F':
        diag_error(0, "%s: delta text before version no.", name);
        break;
    case 'G':
        diag_error(0, "%s: version text before version no.", name);
        break;
    default:
        diag_error(0, "owner name before version no.");
        break;
    }
    return -1;
}

int handle_version(reading &r)
{
    std::string number;
    // A result of 0 (unusable length, already reported) is fatal here, whereas handle_entry
    // carries on after it.
    if (read_version(r.in, 'B', number) != 1)
        return -1;
    int fields = field_count(number);
    if (fields < 2 || fields % 2 != 0) {
        diag_error(0, "%s: unusable revision number %s", r.in.name.c_str(), number.c_str());
        return -1;
    }
    r.current = &add_revision(r.archive, number);
    return 0;
}

int handle_date(reading &r)
{
    std::string b;
    if (read_counted(r.in, 'D', 4, b) != 0)
        return -1;
    // Goes through unsigned char because plain char may be signed; a byte of 0x80 or more would
    // otherwise turn into a huge unsigned value and spoil the date words.
    auto byte = [&](int i) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[static_cast<size_t>(i)]));
    };
    r.current->date = pvcs_date_text(byte(0) * 256 + byte(1), byte(2) * 256 + byte(3), r.in.settings->century,
                                     r.in.settings->rcscompat);
    return 0;
}

int handle_text_body(reading &r, char type, uint32_t length, std::string &out)
{
    std::string bytes;
    if (read_counted(r.in, type, length, bytes) != 0)
        return -1;
    out = up_to_nul(bytes);
    drop_carriage_returns(out);
    return 0;
}

// Notes where the text lies instead of keeping it, and inspects the body on the way past. The
// position stored is that of the length field, just after the type letter, so a later reader has
// to decode the length again.
int handle_stored_text(reading &r, char type, int64_t noted, uint32_t length)
{
    pvcs_revision &rev = *r.current;
    rev.text_position = noted;
    rev.kind = (type == 'F') ? text_kind::kDelta : text_kind::kFull;
    // Must be taken before the body is read, while the stream stands at its start. The sum is
    // 64-bit, so a large 32-bit length does not overflow it.
    const int64_t body_end = input_tell(r.in) + static_cast<int64_t>(length);
    if (type == 'G') {
        // One binary text settles the flag for the whole archive, so later full texts are skipped
        // unread. Otherwise looks_binary consumes the whole body, which leaves the stream at the
        // next record without a seek.
        if (r.archive.binary)
            return skip_body(r.in, type, length);
        int result = looks_binary(r.in, type, length);
        if (result < 0)
            return -1;
        r.archive.binary = (result == 1);
        return 0;
    }
    if (r.archive.out_of_order && r.archive.binary)
        return skip_body(r.in, type, length);
    if (scan_delta(r.in, r.archive, rev.number, body_end) != 0)
        return -1;
    // Puts the stream at the next record wherever scan_delta stopped reading.
    if (input_seek(r.in, body_end) != 0)
        return skip_body(r.in, type, length);
    return 0;
}

// Reads the raw bytes rather than using read_counted_text, because clean_owner passes over NUL
// bytes instead of ending the name at the first one.
int handle_owner(reading &r)
{
    int n = std::getc(r.in.stream);
    if (n == EOF) {
        short_read(r.in, 'O', 1, 0);
        return -1;
    }
    std::string bytes;
    if (read_counted(r.in, 'O', static_cast<uint32_t>(n), bytes) != 0)
        return -1;
    r.current->author = clean_owner(bytes);
    return 0;
}

int handle_entry(reading &r, char type)
{
    name_entry entry;
    if (read_counted_text(r.in, type, entry.name) != 0)
        return -1;
    if (type == 'R')
        clean_words(entry.name);
    else
        clean_identifier(entry.name);
    std::string number;
    int got = read_version(r.in, type, number);
    // The revision is set only for a usable number; an entry with a number of unusable length
    // still goes into the list.
    if (got == 1)
        entry.revision = number;
    // Gathered in record order; read_pvcs_archive turns the lists round.
    std::vector<name_entry> &list = (type == 'R') ? r.archive.locks : r.archive.labels;
    list.push_back(std::move(entry));
    return 0;
}

int handle_record(reading &r, char type, int64_t noted, uint32_t length)
{
    switch (type) {
    case 'B':
        return handle_version(r);
    case 'D':
        return need_current(r, type) ? -1 : handle_date(r);
    case 'E':
        return need_current(r, type) ? -1 : handle_text_body(r, type, length, r.current->log);
    case 'F':
    case 'G':
        return need_current(r, type) ? -1 : handle_stored_text(r, type, noted, length);
    case 'H': {
        std::string name;
        if (read_counted_text(r.in, type, name) != 0)
            return -1;
        r.archive.work_name = name;
        return 0;
    }
    case 'I':
        return handle_text_body(r, type, length, r.archive.description);
    case 'O':
        return need_current(r, type) ? -1 : handle_owner(r);
    case 'P': {
        std::string b;
        if (read_counted(r.in, type, 2, b) != 0)
            return -1;
        // The flags sit in the second byte: bit 0 is strict and bit 1 is read-only, so a value of
        // 3 sets both.
        r.archive.strict = (b[1] & 1) != 0;
        r.archive.read_only = (b[1] & 2) != 0;
        return 0;
    }
    case 'R':
    case 'S':
        return handle_entry(r, type);
    case 'T':
        return read_counted_text(r.in, type, r.archive.comment);
    case 'V':
        if (read_counted_text(r.in, type, r.archive.access) != 0)
            return -1;
        clean_words(r.archive.access);
        return 0;
    default:
        return skip_body(r.in, type, length);
    }
}

// Every revision that will be written needs a date and a text, and the head
// has no base to take a delta from.
int check_revision_list(pvcs_input &in, pvcs_archive &archive,
                        std::vector<std::unique_ptr<pvcs_revision>> &list, bool trunk)
{
    for (size_t i = 0; i < list.size(); ++i) {
        pvcs_revision &rev = *list[i];
        if (rev.kind == text_kind::kNone) {
            diag_error(0, "%s: no text for rev %s", in.name.c_str(), rev.number.c_str());
            return -1;
        }
        if (!rev.date) {
            diag_error(0, "%s: no check-in date for rev %s", in.name.c_str(), rev.number.c_str());
            return -1;
        }
        if (!rev.author)
            rev.author = "unknown";
        // The first entry of the trunk list is taken as the head, which holds only after
        // order_revision_tree has run.
        if (trunk && i == 0 && rev.kind == text_kind::kDelta) {
            diag_error(0, "%s: no base text for the delta of rev %s", in.name.c_str(), rev.number.c_str());
            return -1;
        }
        // A full text is normal for the trunk head alone; one found on any other revision is
        // flagged for the whole archive.
        if (!(trunk && i == 0) && rev.kind == text_kind::kFull)
            archive.full_text_below_head = true;
        // Branches are checked with trunk false, so the first revision on a branch may be a delta.
        for (auto &branch : rev.children)
            if (check_revision_list(in, archive, branch->children, false) != 0)
                return -1;
    }
    return 0;
}

} // namespace

// A NUL byte is no type letter (strchr would find the terminator).
bool known_type(int type)
{
    return (type != 0 && std::strchr("BDEFGHIOPRSTV", type) != nullptr) || is_skipped_type(type);
}

// The top bit of the first byte chooses the form. Bytes 01 2C give 300 and a return of 2; bytes 80
// 01 00 00 give 65536 and a return of 4. A return of 0 means more bytes are needed, and length is
// then left untouched.
std::size_t pvcs_decode_length(const unsigned char *b, std::size_t got, uint32_t &length)
{
    if (got < 2)
        return 0;
    if (!(b[0] & 0x80)) {
        length = b[0] * 256u + b[1];
        return 2;
    }
    if (got < 4)
        return 0;
    length = (static_cast<uint32_t>(b[0] & 0x7F) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
        (static_cast<uint32_t>(b[2]) << 8) | b[3];
    return 4;
}

int read_length(pvcs_input &in, char type, uint32_t &length)
{
    unsigned char b[4];
    int c0 = std::getc(in.stream);
    // No second read after an end of file, so the count reported is exactly 0 or 1.
    int c1 = (c0 == EOF) ? EOF : std::getc(in.stream);
    if (c1 == EOF) {
        short_read(in, type, 2, c0 == EOF ? 0 : 1);
        return -1;
    }
    b[0] = static_cast<unsigned char>(c0);
    b[1] = static_cast<unsigned char>(c1);
    // Two bytes are tried first because reading four at once would swallow the start of the body
    // after a short length.
    if (pvcs_decode_length(b, 2, length) != 0)
        return 0;
    size_t got = std::fread(b + 2, 1, 2, in.stream);
    if (got != 2) {
        short_read(in, type, 4, 2 + got);
        return -1;
    }
    pvcs_decode_length(b, 4, length);
    return 0;
}

// Gives exactly n bytes or an empty string with -1, never a partial body. For n of 150000 the loop
// reads 65536, 65536 and 18928 bytes.
int read_counted(pvcs_input &in, char type, uint32_t n, std::string &out)
{
    out.clear();
    while (out.size() < n) {
        size_t want = n - out.size();
        if (want > kReadChunk)
            want = kReadChunk;
        size_t old = out.size();
        out.resize(old + want);
        size_t got = std::fread(&out[old], 1, want, in.stream);
        if (got != want) {
            short_read(in, type, n, old + got);
            out.clear();
            return -1;
        }
    }
    return 0;
}

// Returns 1 with the number, 0 when the length is unusable, or -1 when the stream ran short. The
// bytes are consumed before the length is judged, so after a 0 the stream already stands past the
// number.
int read_version(pvcs_input &in, char type, std::string &number)
{
    int n = std::getc(in.stream);
    if (n == EOF) {
        short_read(in, type, 1, 0);
        return -1;
    }
    std::string b;
    if (read_counted(in, type, static_cast<uint32_t>(n), b) != 0)
        return -1;
    if (n == 0 || n % 2 != 0) {
        diag_error(0, "file %s: unusable version number length %d", in.name.c_str(), n);
        return 0;
    }
    number.clear();
    char field[16];
    for (int i = 0; i < n; i += 2) {
        unsigned v = static_cast<unsigned char>(b[static_cast<size_t>(i)]) * 256u +
            static_cast<unsigned char>(b[static_cast<size_t>(i + 1)]);
        // Fields after the first are stored one lower than they are written: bytes 00 01 00 02
        // become 1.3. The remainder keeps the result in 16 bits, so a stored 65535 becomes 0.
        if (i > 0)
            v = (v + 1) % 65536u;
        std::snprintf(field, sizeof field, i == 0 ? "%u" : ".%u", v);
        number += field;
    }
    return 1;
}

// Returns 1 for a NUL byte or for 2048 bytes in a row without a line feed, 0 otherwise, and -1 on
// a short read, when the optional results stay unset. For n of 0, last receives -1.
int looks_binary(pvcs_input &in, char type, uint32_t n, int *last, uint32_t *line_feeds)
{
    int result = 0, line = 0, c = -1;
    uint32_t feeds = 0;
    for (uint32_t i = 0; i < n; ++i) {
        c = std::getc(in.stream);
        if (c == EOF) {
            short_read(in, type, n, i);
            return -1;
        }
        if (c == '\n')
            ++feeds;
        // The verdict does not end the loop: the rest is still read to count line feeds, find the
        // last byte and reach the end of the body.
        if (result)
            continue;
        if (c == 0)
            result = 1;
        line = (c == '\n') ? 0 : line + 1;
        if (line >= kBinaryLine)
            result = 1;
    }
    if (last)
        *last = c;
    if (line_feeds)
        *line_feeds = feeds;
    return result;
}

// Unpacks two 16-bit words: 7 bits of year from 1980, 4 of month, 5 of day; then 5 of hour, 6 of
// minute, 5 of seconds halved. Words 7887 and 28079 give 1995-06-15 13:45:30.
std::string pvcs_date_text(unsigned date_word, unsigned time_word, bool century, bool utc)
{
    rcs_date date;
    date.year = 1980 + static_cast<int>(date_word >> 9);
    date.month = static_cast<int>((date_word >> 5) & 15);
    date.day = static_cast<int>(date_word & 31);
    date.hour = static_cast<int>(time_word >> 11);
    date.minute = static_cast<int>((time_word >> 5) & 63);
    date.second = static_cast<int>((time_word & 31) * 2);
    if (utc) {
        rcs_date converted;
        // If the conversion fails, the local time is kept as it is.
        if (utc_from_local(date, converted))
            date = converted;
    }
    // Comes after the conversion to UTC, which needs the full year and can carry the date across
    // New Year.
    date.year = rcs_century_year(date.year, century);
    return rcs_format_date(date);
}

// Works in place and keeps the length. Separators become blanks, a word's first character becomes
// '_' unless it is a letter, and characters past the thirtieth become blanks. So "9lives,a:b"
// turns into "_lives a_b".
void clean_words(std::string &text)
{
    size_t in_word = 0; // characters of the current word so far
    for (char &ch : text) {
        int c = static_cast<unsigned char>(ch);
        if (is_blank(c) || c == ',' || c == ';') {
            ch = ' ';
            in_word = 0;
            continue;
        }
        ++in_word;
        if (in_word == 1) {
            if (!is_letter(c))
                ch = '_';
        } else if (in_word > kWordLimit) {
            ch = ' ';
        } else if (c == ':' || c == '@') {
            ch = '_';
        }
    }
}

// Cuts to 30 characters, then allows a letter first and letters or digits after it: "1.0 beta"
// becomes "__0_beta". Unlike clean_words it leaves no blanks, so the result is one word.
void clean_identifier(std::string &text)
{
    if (text.size() > kWordLimit)
        text.resize(kWordLimit);
    for (size_t i = 0; i < text.size(); ++i) {
        int c = static_cast<unsigned char>(text[i]);
        if (i == 0 ? !is_letter(c) : !(is_letter(c) || is_digit(c)))
            text[i] = '_';
    }
}

void drop_carriage_returns(std::string &text)
{
    std::string out;
    out.reserve(text.size());
    // Only a carriage return directly before a line feed goes; a lone one, or one at the very end,
    // stays. Two before a line feed leave one.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    text.swap(out);
}

std::string clean_owner(const std::string &bytes)
{
    static const char kKept[] = "!#$%&'()*+-/<=>?[\\]^{|}~\"`";
    std::string author;
    bool started = false;
    // The last byte of the field is not examined, so a field of one byte or none yields "unknown".
    // Writing i + 1 avoids the wrap that size() - 1 would have on an empty string.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        int c = static_cast<unsigned char>(bytes[i]);
        bool letter = is_letter(c) || c == '_';
        if (!started && !letter)
            continue;
        started = true;
        // Other characters are dropped, not replaced: "12joe.b" followed by a NUL gives "joeb".
        // The test for 0 is needed because strchr would match its own terminator.
        if (letter || is_digit(c) || (c != 0 && std::strchr(kKept, c) != nullptr))
            author += static_cast<char>(c);
    }
    if (author.empty())
        return "unknown";
    clean_words(author);
    return author;
}

// Reads type letter, length and body until the end of file, then puts the revisions in order and
// checks them. Returns 0, or -1 after a reported error, when the archive may be partly filled.
int read_pvcs_archive(pvcs_input &in, pvcs_archive &archive)
{
    reading r {in, archive};
    long records = 0;
    for (;; ++records) {
        int type = std::getc(in.stream);
        if (type == EOF) {
            if (std::ferror(in.stream)) {
                diag_error(1, "%s: read error", in.name.c_str());
                return -1;
            }
            // An end of file between records is the normal finish. With no record read yet it
            // falls through to the test below and is refused.
            if (records > 0)
                break;
        }
        // A file that does not begin with a record of a type PVCS writes
        // (an SCCS history, an archive, a compressed file, an empty one)
        // is some other kind of file.
        if (records == 0 && (type == EOF || !known_type(type))) {
            diag_error(0, "%s: not a PVCS archive", in.name.c_str());
            return -1;
        }
        const char t = static_cast<char>(type);
        const int64_t noted = input_tell(in);
        // An '@' record carries no length field, so its fixed size is used; reading a length there
        // would lose the record boundary.
        uint32_t length = kAtRecordSize;
        if (type != '@' && read_length(in, t, length) != 0)
            return -1;
        if (!known_type(type)) {
            // Past the first record, an unknown type is only warned about, as its length is enough
            // to step over it.
            diag_warning(0, "unrecognized record type '%c' skipped", t);
            if (skip_body(in, t, length) != 0)
                return -1;
            continue;
        }
        if (handle_record(r, t, noted, length) != 0)
            return -1;
    }
    if (archive.revisions.empty()) {
        diag_error(0, "%s: no revisions!?", in.name.c_str());
        return -1;
    }
    if (!archive.work_name) {
        diag_error(0, "%s: no working file name!", in.name.c_str());
        return -1;
    }
    // Must precede check_revision_list, which takes the first trunk entry for the head and
    // descends through the branches.
    order_revision_tree(archive);
    std::reverse(archive.locks.begin(), archive.locks.end());
    std::reverse(archive.labels.begin(), archive.labels.end());
    return check_revision_list(in, archive, archive.revisions, true);
}
