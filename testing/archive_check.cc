/*
 * Checks an archive by reading it into a parsed_archive and then applying edit scripts from
 * revision to revision. parse_archive has to run first, since its callback gathers the deltatexts
 * that rebuild_all looks up by revision. rebuild_all walks from the head and has apply_script
 * copy, skip and insert text at the offsets units works out. A fault travels up as false with its
 * reason in the caller's error string, until check_archive_or_trap turns it into the end of the
 * process.
 */
#include "testing/archive_check.h"

#include <cstdio>
#include <utility>

namespace rcs_testing {

namespace {

// A revision met twice keeps its last text in texts but stands twice in text_order.
int keep_text(void *context, const archive_delta_text &text)
{
    parsed_archive &a = *static_cast<parsed_archive *>(context);
    a.texts[text.revision] = text;
    a.text_order.push_back(text.revision);
    return 0;
}

// Returns false in all cases, so that callers can write "return fail(...)" or "ok || fail(...)"; a
// null error drops the message.
bool fail(std::string *error, const std::string &what)
{
    if (error != nullptr)
        *error = what;
    return false;
}

// Offsets in a source text where its units begin: lines (each with its
// line feed, the last maybe without) or bytes; the last entry is the size.
class units {
public:
    units(std::string_view text, bool binary) : size_(text.size()), binary_(binary)
    {
        if (binary)
            return;
        // "a\nb" gives 0, 2, 3 and so two lines; "a\n" gives 0, 2 and so one; an empty text gives
        // 0 alone and so none. In binary the vector stays empty, as a unit is its own offset.
        starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                starts_.push_back(i + 1);
        if (starts_.back() != text.size())
            starts_.push_back(text.size());
    }
    std::size_t count() const { return binary_ ? size_ : starts_.size() - 1; }
    std::size_t offset(std::size_t unit) const { return binary_ ? unit : starts_[unit]; }

private:
    std::size_t size_;
    bool binary_;
    std::vector<std::size_t> starts_;
};

// Reads "<digits><end>" at pos; false when there is none or it is too long.
bool read_number(std::string_view s, std::size_t &pos, std::size_t &value, char end)
{
    std::size_t start = pos;
    value = 0;
    // Eighteen digits fit a 64-bit size_t without overflow. With a nineteenth the loop stops on a
    // digit, which is not the end character, so the number is refused.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 18)
        value = value * 10 + static_cast<std::size_t>(s[pos++] - '0');
    if (pos == start || pos >= s.size() || s[pos] != end)
        return false;
    ++pos;
    return true;
}

// The added lines or bytes of an add of k units at pos, appended to out.
bool take_added(std::string_view script, std::size_t &pos, std::size_t k, bool binary, std::string &out,
                std::string *error)
{
    if (binary) {
        if (script.size() - pos < k)
            return fail(error, "added bytes cut short");
        out.append(script.substr(pos, k));
        pos += k;
        // The closing line feed belongs to the script and is stepped over, not added: "abc\n" with
        // k = 3 appends "abc" and moves pos by 4.
        if (k > 0 && script[pos - 1] != '\n') {
            if (pos >= script.size() || script[pos] != '\n')
                return fail(error, "added bytes not ended by a line feed");
            ++pos;
        }
        return true;
    }
    for (std::size_t i = 0; i < k; ++i) {
        if (pos >= script.size())
            return fail(error, "added lines cut short");
        std::size_t nl = script.find('\n', pos);
        // Only the script's last line can lack its line feed; it is taken as it stands, and a
        // further line asked for after it fails as cut short.
        std::size_t end = nl == std::string_view::npos ? script.size() : nl + 1;
        out.append(script.substr(pos, end - pos));
        pos = end;
    }
    return true;
}

} // namespace

// The pointer goes into header.deltas, so it holds only while that vector is left unchanged.
const archive_delta *parsed_archive::node(const std::string &rev) const
{
    int index = archive_find_delta(header, rev);
    return index < 0 ? nullptr : &header.deltas[static_cast<std::size_t>(index)];
}

bool parse_archive(std::string_view text, parsed_archive &archive, std::string *error)
{
    archive_memory memory {reinterpret_cast<const unsigned char *>(text.data()), text.size(), 0};
    archive_scanner scanner;
    archive_scanner_init(scanner, archive_memory_source(memory));
    // Cleared before reading, so nothing of an earlier archive mixes in; after a failure it may
    // hold what was read up to then.
    archive = parsed_archive {};
    int status = archive_read_header(scanner, archive.header);
    if (status == 0)
        status = archive_read_deltatexts(scanner, archive.header, keep_text, &archive);
    return status == 0 || fail(error, "the archive does not parse: status " + std::to_string(status));
}

// Walks the source once, with used as the mark between what is dealt with and what is not. out is
// cleared at the start, so it must not be the string behind source or script. On a fault it keeps
// the part built so far.
bool apply_script(std::string_view source, std::string_view script, bool binary, std::string &out,
                  std::string *error, script_rules rules)
{
    units src(source, binary);
    std::size_t used = 0; // source units copied or deleted so far
    std::size_t pos = 0;
    out.clear();
    auto copy_to = [&](std::size_t end) {
        out.append(source.substr(src.offset(used), src.offset(end) - src.offset(used)));
        used = end;
    };
    while (pos < script.size()) {
        char op = script[pos++];
        std::size_t n, k;
        if ((op != 'a' && op != 'd') || !read_number(script, pos, n, ' ') ||
            !read_number(script, pos, k, '\n'))
            return fail(error, "malformed command near script offset " + std::to_string(pos));
        std::string command = op + std::to_string(n) + " " + std::to_string(k);
        if (op == 'd') {
            // k is compared with the count first, so that the subtraction cannot wrap. With 5
            // units, "d4 2" passes (3 > 3 is false) and "d5 2" fails (4 > 3).
            if (n < 1 || k < 1 || n - 1 < used || k > src.count() || n - 1 > src.count() - k)
                return fail(error, "delete out of order or range: " + command);
            copy_to(n - 1);
            // Moving the mark without copying is what deletes the units.
            used = n - 1 + k;
            continue;
        }
        // n is the number of source units that come before the added text: 0 adds at the front,
        // the count at the end. n equal to used is allowed, so a replacement works: on A, B, C the
        // script "d2 1", "a2 1" with X copies A, skips B, adds X, and the tail copy gives C.
        if (n < used || n > src.count() || (k == 0 && !rules.empty_adds))
            return fail(error, "add out of order or range: " + command);
        copy_to(n);
        if (!take_added(script, pos, k, binary, out, error))
            return false;
    }
    copy_to(src.count());
    return true;
}

// On a fault, texts keeps the revisions rebuilt up to then, and the one at fault may be
// incomplete.
bool rebuild_all(const parsed_archive &archive, std::map<std::string, std::string> &texts, std::string *error)
{
    texts.clear();
    const archive_header &h = archive.header;
    if (h.head.empty())
        return h.deltas.empty() || fail(error, "delta nodes without a head");
    // Revisions still to rebuild, each with the revision it is based on.
    std::vector<std::pair<std::string, std::string>> todo = {{h.head, ""}};
    while (!todo.empty()) {
        // The pair is copied out, so it outlives the pop_back.
        auto [rev, base] = todo.back();
        todo.pop_back();
        const archive_delta *d = archive.node(rev);
        auto text = archive.texts.find(rev);
        if (d == nullptr || text == archive.texts.end())
            return fail(error, "revision " + rev + " without delta node or deltatext");
        // Also ends the walk when next or branches lead back to an earlier revision, which would
        // otherwise loop forever.
        if (texts.count(rev) != 0)
            return fail(error, "revision " + rev + " reached twice");
        // References into a std::map stay good when others are looked up or inserted. The base was
        // rebuilt before this entry was pushed, so texts[base] finds its finished text.
        std::string &mine = texts[rev];
        // Only the head is pushed with an empty base; its deltatext is taken whole instead of as a
        // script.
        if (base.empty())
            mine = text->second.text;
        else if (!apply_script(texts[base], text->second.text, h.binary, mine, error))
            return fail(error, "revision " + rev + ": " + (error ? *error : ""));
        if (!d->next.empty())
            todo.emplace_back(d->next, rev);
        for (const std::string &b : d->branches)
            todo.emplace_back(b, rev);
    }
    // No revision is entered twice and each entered one has a node, so a smaller count means
    // unreached nodes.
    return texts.size() == h.deltas.size() || fail(error, "a delta node not reached from the head");
}

// Rebuilds the whole archive, so a fault in another revision fails this too; out is changed only
// on success.
bool rebuild(const parsed_archive &archive, const std::string &rev, std::string &out, std::string *error)
{
    std::map<std::string, std::string> texts;
    if (!rebuild_all(archive, texts, error))
        return false;
    auto it = texts.find(rev);
    if (it == texts.end())
        return fail(error, "no revision " + rev);
    out = it->second;
    return true;
}

bool check_archive(std::string_view text, std::string *error)
{
    parsed_archive archive;
    std::map<std::string, std::string> texts;
    return parse_archive(text, archive, error) && rebuild_all(archive, texts, error);
}

void check_archive_or_trap(std::string_view text)
{
    std::string error;
    if (check_archive(text, &error))
        return;
    // The precision bounds the print, since a string_view need not end in a null byte.
    std::fprintf(stderr, "%.*s\narchive check: %s\n", static_cast<int>(text.size()), text.data(),
                 error.c_str());
    __builtin_trap();
}

} // namespace rcs_testing
