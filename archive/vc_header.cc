#include "archive/vc_header.h"

#include "archive/vc_status.h"
#include "codec/lzw_expand.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kWordMax = 2048;

std::FILE *header_stream = nullptr;

int stream_read(void *buffer, int count)
{
    std::size_t n = std::fread(buffer, 1, std::size_t(count), header_stream);
    if (n == 0 && std::ferror(header_stream))
        return -1;
    return int(n);
}

// Bytes of the archive text, expanded when the archive is compressed.
class TextSource {
  public:
    explicit TextSource(bool compressed) : compressed_(compressed) {}
    // The next byte, -1 at the end, -2 on failure.
    int next()
    {
        if (pos_ == len_) {
            int n = compressed_ ? lzw_expand_read(buf_, sizeof buf_)
                                : stream_read(buf_, sizeof buf_);
            if (n < 0)
                return -2;
            if (n == 0)
                return -1;
            pos_ = 0;
            len_ = std::size_t(n);
        }
        return buf_[pos_++];
    }

  private:
    bool compressed_;
    unsigned char buf_[512];
    std::size_t pos_ = 0, len_ = 0;
};

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_word_char(int c)
{
    return c >= 0x21 && c <= 0x7E && c != ',' && c != ':' && c != ';' && c != '@';
}

// Tokens of the admin section: words, the separators ";" and ":", and
// @-strings (whose content is skipped).
struct Token {
    enum Kind { kWord, kSemi, kColon, kString, kEnd, kFail, kBad } kind;
    std::string word;
};

class Lexer {
  public:
    explicit Lexer(TextSource &src) : src_(src) {}
    Token next()
    {
        int c = get();
        while (is_blank(c))
            c = get();
        if (c == -1)
            return {Token::kEnd, ""};
        if (c == -2)
            return {Token::kFail, ""};
        if (c == ';')
            return {Token::kSemi, ""};
        if (c == ':')
            return {Token::kColon, ""};
        if (c == '@')
            return skip_string();
        if (!is_word_char(c))
            return {Token::kBad, ""};
        std::string word;
        while (is_word_char(c)) {
            if (word.size() == kWordMax)
                return {Token::kBad, ""};
            word += char(c);
            c = get();
        }
        unget(c);
        return {Token::kWord, word};
    }

  private:
    int get()
    {
        if (back_ != kNone) {
            int c = back_;
            back_ = kNone;
            return c;
        }
        return src_.next();
    }
    void unget(int c) { back_ = c; }
    Token skip_string()
    {
        for (;;) {
            int c = get();
            if (c < 0)
                return {c == -1 ? Token::kEnd : Token::kFail, ""};
            if (c != '@')
                continue;
            int d = get();
            if (d != '@') {
                unget(d);
                return {Token::kString, ""};
            }
        }
    }
    static constexpr int kNone = -100;
    TextSource &src_;
    int back_ = kNone;
};

bool is_number(const std::string &word)
{
    return !word.empty() && word.find_first_not_of("0123456789.") == std::string::npos;
}

int token_status(const Token &t)
{
    switch (t.kind) {
    case Token::kEnd:
        return VC_UNEXPECTED_EOF;
    case Token::kFail:
        return -1;
    default:
        return VC_PARSE_ERROR;
    }
}

// Skips the rest of an entry up to and including its ";".
int skip_entry(Lexer &lex)
{
    for (;;) {
        Token t = lex.next();
        if (t.kind == Token::kSemi)
            return VC_SUCCESS;
        if (t.kind != Token::kWord && t.kind != Token::kColon && t.kind != Token::kString)
            return token_status(t);
    }
}

// Reads the admin section: "head" first, then entries up to the first
// delta node, the extension or the description.
int scan_admin(Lexer &lex, bool *strict)
{
    Token t = lex.next();
    if (t.kind != Token::kWord || t.word != "head")
        return t.kind == Token::kWord ? VC_PARSE_ERROR : token_status(t);
    if (int status = skip_entry(lex))
        return status;
    for (;;) {
        t = lex.next();
        if (t.kind == Token::kEnd)
            return VC_SUCCESS; // an archive with an admin section only
        if (t.kind != Token::kWord)
            return token_status(t);
        if (is_number(t.word) || t.word == "desc" || t.word == "ext")
            return VC_SUCCESS;
        if (t.word == "strict")
            *strict = true;
        if (int status = skip_entry(lex))
            return status;
    }
}

} // namespace

int vc_read_header(VcArchive &rec)
{
    if (rec.header_read)
        return VC_SUCCESS;
    if (rec.encrypted && !rec.key_present)
        return VC_INCORRECT_PASSWORD;
    if (rec.encrypted) {
        rec.header_read = true;
        return VC_SUCCESS;
    }
    if (!rec.stream || std::fseek(rec.stream, 0, SEEK_SET) != 0)
        return VC_ARCHIVE_READ_ERROR;
    header_stream = rec.stream;
    bool compressed = rec.compression != 0;
    if (compressed && lzw_expand_open(stream_read) != 1) {
        header_stream = nullptr;
        return VC_DECOMPRESS_ERROR;
    }
    TextSource src(compressed);
    Lexer lex(src);
    bool strict = false;
    int status = scan_admin(lex, &strict);
    if (status < 0)
        status = compressed && !std::ferror(rec.stream) ? VC_DECOMPRESS_ERROR
                                                        : VC_ARCHIVE_READ_ERROR;
    if (compressed)
        lzw_expand_close(0);
    header_stream = nullptr;
    if (status == VC_SUCCESS) {
        rec.header_read = true;
        rec.strict = strict;
    }
    return status;
}
