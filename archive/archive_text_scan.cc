// Scanner of the archive text.  Bytes are pulled from the source in blocks;
// a fault (a long word, a stray character, the end inside an @-string, a
// failing source) is kept in the scanner and ends the scan.
#include "archive/archive_text_scan.h"

#include "format/keywords.h"

namespace {

constexpr std::size_t kScanBlock = 8192;

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_word_char(int c)
{
    // The end mark -1 and bytes from 0x7F up fall outside the range, so a word loop stops at both.
    return c >= 0x21 && c <= 0x7E && c != ',' && c != ':' && c != ';' && c != '@';
}

// The next byte without taking it; -1 at the end of the text or on a
// failing source (which sets the status).
int peek_byte(archive_scanner &s)
{
    if (s.pos < s.end)
        return s.buffer[s.pos];
    if (s.source_done)
        return -1;
    // This overwrites the whole buffer, which is allowed because each byte in it has been taken by
    // now and token text is a copy.
    long got = s.source.read(s.source.context, s.buffer.data(), s.buffer.size());
    if (got <= 0) {
        s.source_done = true;
        if (got < 0)
            scan_fault(s, s.source.failure_status);
        return -1;
    }
    s.pos = 0;
    s.end = static_cast<std::size_t>(got);
    return s.buffer[0];
}

int next_byte(archive_scanner &s)
{
    int c = peek_byte(s);
    if (c >= 0)
        ++s.pos;
    return c;
}

void scan_string(archive_scanner &s)
{
    s.token.kind = archive_token_kind::kString;
    for (;;) {
        int c = next_byte(s);
        if (c < 0) {
            // If the source failed, its status is already recorded and scan_fault keeps it; 218 is
            // set just for a real end of text.
            scan_fault(s, kVcUnexpectedEof);
            return;
        }
        if (c == '@') {
            // An '@' ends the string unless another follows: "a@@b@" gives "a@b". The peek may
            // refill the buffer, so a pair split between two blocks is still joined.
            if (peek_byte(s) != '@')
                break;
            ++s.pos;
        }
        if (s.keep_strings)
            s.token.text += static_cast<char>(c);
    }
    if (peek_byte(s) == '\n')
        ++s.pos;
}

void scan_word(archive_scanner &s)
{
    s.token.kind = archive_token_kind::kWord;
    while (is_word_char(peek_byte(s))) {
        // Tested before the append, so a word of exactly kRcsMaxWord characters passes and one
        // more character is the fault.
        if (s.token.text.size() == kRcsMaxWord) {
            scan_fault(s, kVcParseError);
            return;
        }
        s.token.text += static_cast<char>(s.buffer[s.pos++]);
    }
    // peek_byte gives -1 for a failing source too; the status test keeps that from passing as a
    // cut word.
    s.token.at_end = peek_byte(s) < 0 && s.status == 0;
}

void scan_token(archive_scanner &s)
{
    s.token.kind = archive_token_kind::kNone;
    s.token.text.clear();
    s.token.at_end = false;
    int c = peek_byte(s);
    while (is_blank(c)) {
        ++s.pos;
        c = peek_byte(s);
    }
    // Must come before the test for -1, or a failing source would read as a regular end of text.
    if (s.status != 0)
        return;
    if (c < 0) {
        s.token.kind = archive_token_kind::kEnd;
    } else if (c == '@') {
        ++s.pos;
        scan_string(s);
    } else if (c == ':' || c == ';') {
        ++s.pos;
        s.token.kind = c == ':' ? archive_token_kind::kColon : archive_token_kind::kSemicolon;
    } else if (is_word_char(c)) {
        scan_word(s);
    } else {
        scan_fault(s, kVcParseError);
    }
    if (s.status != 0)
        s.token.kind = archive_token_kind::kNone;
}

} // namespace

void archive_scanner_init(archive_scanner &scanner, const archive_source &source)
{
    scanner = archive_scanner();
    scanner.source = source;
    scanner.buffer.resize(kScanBlock);
}

int scan_fault(archive_scanner &scanner, int status)
{
    if (scanner.status == 0)
        scanner.status = status;
    return scanner.status;
}

const archive_token &scan_peek(archive_scanner &scanner)
{
    if (!scanner.peeked && scanner.status == 0) {
        scan_token(scanner);
        scanner.peeked = true;
    }
    // The parser may record a fault while a good token is held. Clearing the kind makes the
    // parser's later checks on it fail, so the kept status is what comes back.
    if (scanner.status != 0)
        scanner.token.kind = archive_token_kind::kNone;
    return scanner.token;
}

void scan_take(archive_scanner &scanner)
{
    // The token's fields stay until the next scan; number_fault relies on this to read at_end
    // after the take.
    scanner.peeked = false;
}

bool scan_is_number(const std::string &word)
{
    // Just the characters are checked, not the count of parts, so revisions such as "1.2" and
    // dates such as "95.01.02.03.04.05" both pass.
    if (word.empty())
        return false;
    for (char c : word) {
        if (c != '.' && (c < '0' || c > '9'))
            return false;
    }
    return true;
}
