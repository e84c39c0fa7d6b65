// Test-side writer of PVCS archives: lays out records and delta operations
// byte by byte (type letters, 2- and 4-byte length fields, counted texts and
// version numbers, DOS packed dates), plus a history builder that turns a set
// of revision texts into a whole archive with in-order deltas.  Header-only,
// shared by the converter's tests and its benchmark.
#ifndef PVCS_TESTING_PVCS_FIXTURE_H
#define PVCS_TESTING_PVCS_FIXTURE_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pvcs_fixture {

// Appends a length field: 2 bytes big-endian below 0x8000 (unless four
// bytes are forced), otherwise 4 bytes big-endian with the top bit set.
inline void put_length(std::string &out, uint32_t n, bool force_four = false)
{
    if (n < 0x8000 && !force_four) {
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
        return;
    }
    out += static_cast<char>(((n >> 24) & 0x7F) | 0x80);
    out += static_cast<char>((n >> 16) & 0xFF);
    out += static_cast<char>((n >> 8) & 0xFF);
    out += static_cast<char>(n & 0xFF);
}

// Delta operations of an 'F' record, in the order they build the new text.
struct delta_ops {
    std::string bytes;
    bool force_four = false; // write every number as a 4-byte field

    delta_ops &set(uint32_t offset, uint32_t lines_before)
    {
        bytes += 's';
        put_length(bytes, offset, force_four);
        put_length(bytes, lines_before, force_four);
        return *this;
    }
    delta_ops &copy(uint32_t count, uint32_t lines)
    {
        bytes += 'c';
        put_length(bytes, count, force_four);
        put_length(bytes, lines, force_four);
        return *this;
    }
    delta_ops &insert(std::string_view text, uint32_t lines)
    {
        bytes += 'i';
        put_length(bytes, static_cast<uint32_t>(text.size()), force_four);
        put_length(bytes, lines, force_four);
        bytes += text;
        return *this;
    }
    delta_ops &insert(std::string_view text) { return insert(text, count_lines(text)); }
    delta_ops &end()
    {
        bytes += 'e';
        return *this;
    }
    delta_ops &raw(std::string_view b)
    {
        bytes += b;
        return *this;
    }

    // Lines of a text: its line feeds, plus one for a last line without one.
    static uint32_t count_lines(std::string_view text)
    {
        uint32_t n = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
        if (!text.empty() && text.back() != '\n')
            ++n;
        return n;
    }
};

struct dos_date {
    int year = 1995, month = 6, day = 15, hour = 12, minute = 30, second = 0;
};

// PVCS version fields of an archive revision number: the first field as it
// is, every later field one less ("1.3.2.1" is stored as 1, 2, 1, 0).
inline std::vector<uint16_t> pvcs_fields(std::string_view rcs_number)
{
    std::vector<uint16_t> fields;
    size_t start = 0;
    while (start <= rcs_number.size()) {
        size_t dot = rcs_number.find('.', start);
        if (dot == std::string_view::npos)
            dot = rcs_number.size();
        unsigned v = 0;
        for (size_t i = start; i < dot; ++i)
            v = v * 10 + static_cast<unsigned>(rcs_number[i] - '0');
        fields.push_back(static_cast<uint16_t>(fields.empty() ? v : (v + 65535u) % 65536u));
        start = dot + 1;
    }
    return fields;
}

// Record writer: each call appends one record.
struct writer {
    std::string bytes;
    bool force_four = false; // 4-byte length fields on every record

    writer &record(char type, std::string_view body)
    {
        bytes += type;
        put_length(bytes, static_cast<uint32_t>(body.size()), force_four);
        bytes += body;
        return *this;
    }
    static std::string counted_text(std::string_view text, bool with_nul = true)
    {
        std::string out;
        out += static_cast<char>(text.size() + (with_nul ? 1 : 0));
        out += text;
        if (with_nul)
            out += '\0';
        return out;
    }
    static std::string counted_version(const std::vector<uint16_t> &fields)
    {
        std::string out;
        out += static_cast<char>(fields.size() * 2);
        for (uint16_t f : fields) {
            out += static_cast<char>(f >> 8);
            out += static_cast<char>(f & 0xFF);
        }
        return out;
    }
    writer &version(const std::vector<uint16_t> &fields) { return record('B', counted_version(fields)); }
    writer &revision(std::string_view rcs_number) { return version(pvcs_fields(rcs_number)); }
    writer &date(const dos_date &d)
    {
        unsigned dw = static_cast<unsigned>(((d.year - 1980) << 9) | (d.month << 5) | d.day);
        unsigned tw = static_cast<unsigned>((d.hour << 11) | (d.minute << 5) | (d.second / 2));
        std::string body;
        body += static_cast<char>(dw >> 8);
        body += static_cast<char>(dw & 0xFF);
        body += static_cast<char>(tw >> 8);
        body += static_cast<char>(tw & 0xFF);
        return record('D', body);
    }
    writer &owner(std::string_view name) { return record('O', counted_text(name)); }
    writer &log(std::string_view text) { return record('E', text); }
    writer &full_text(std::string_view text) { return record('G', text); }
    writer &delta(const delta_ops &ops) { return record('F', ops.bytes); }
    writer &work_name(std::string_view name) { return record('H', counted_text(name)); }
    writer &description(std::string_view text) { return record('I', text); }
    writer &comment_leader(std::string_view text) { return record('T', counted_text(text)); }
    writer &access(std::string_view text) { return record('V', counted_text(text)); }
    writer &flags(bool strict, bool read_only)
    {
        std::string body(1, '\0');
        body += static_cast<char>((strict ? 1 : 0) | (read_only ? 2 : 0));
        return record('P', body);
    }
    writer &lock(std::string_view user, std::string_view rcs_number)
    {
        return record('R', counted_text(user) + counted_version(pvcs_fields(rcs_number)));
    }
    writer &label(std::string_view name, std::string_view rcs_number)
    {
        return record('S', counted_text(name) + counted_version(pvcs_fields(rcs_number)));
    }
    writer &raw(std::string_view b)
    {
        bytes += b;
        return *this;
    }
};

// ---- Differences: in-order deltas between two texts ----------------------

// Splits a text into lines (each with its line feed; the last may lack it)
// or, for binary content, into single bytes.
inline std::vector<std::string_view> tokens(std::string_view text, bool bytes)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = bytes ? start + 1 : text.find('\n', start);
        end = (end == std::string_view::npos) ? text.size() : (bytes ? end : end + 1);
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

// Matching token pairs (index in a, index in b) of a shortest edit script,
// in ascending order (greedy O((N+M)D) method with a trace for the way back).
inline std::vector<std::pair<size_t, size_t>> common_tokens(const std::vector<std::string_view> &a,
                                                            const std::vector<std::string_view> &b)
{
    const long n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
    const long max = n + m, off = max + 1;
    std::vector<long> v(static_cast<size_t>(2 * max + 3), 0);
    std::vector<std::vector<long>> trace;
    long found_d = -1;
    for (long d = 0; d <= max && found_d < 0; ++d) {
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1]
                                                                              : v[off + k - 1] + 1;
            long y = x - k;
            while (x < n && y < m && a[x] == b[y])
                ++x, ++y;
            v[off + k] = x;
            if (x >= n && y >= m) {
                found_d = d;
                break;
            }
        }
    }
    std::vector<std::pair<size_t, size_t>> pairs;
    long x = n, y = m;
    for (long d = found_d; d >= 0; --d) {
        const std::vector<long> &pv = trace[static_cast<size_t>(d)];
        long k = x - y;
        long prev_k =
            (d == 0) ? 0 : ((k == -d || (k != d && pv[off + k - 1] < pv[off + k + 1])) ? k + 1 : k - 1);
        long prev_x = (d == 0) ? 0 : pv[off + prev_k];
        long prev_y = prev_x - prev_k;
        long start_x = (d == 0) ? 0 : (prev_k == k + 1 ? prev_x : prev_x + 1);
        while (x > start_x && y > start_x - k) {
            --x, --y;
            pairs.emplace_back(static_cast<size_t>(x), static_cast<size_t>(y));
        }
        x = prev_x;
        y = prev_y;
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

// An in-order delta that builds `target` from `base`: copies of common
// runs, inserts of new material, forward 's' moves over removed material,
// and a final move to the end of the base when its tail was removed.
inline delta_ops make_delta(std::string_view base, std::string_view target, bool binary = false)
{
    std::vector<std::string_view> a = tokens(base, binary), b = tokens(target, binary);
    std::vector<std::pair<size_t, size_t>> pairs = common_tokens(a, b);
    std::vector<uint32_t> offset(a.size() + 1, 0), line_no(a.size() + 1, 0);
    for (size_t i = 0; i < a.size(); ++i) {
        offset[i + 1] = offset[i] + static_cast<uint32_t>(a[i].size());
        line_no[i + 1] = line_no[i] + (binary ? (a[i] == "\n" ? 1 : 0) : 1);
    }
    delta_ops ops;
    size_t ai = 0, bi = 0, p = 0;
    auto insert_upto = [&](size_t bend) {
        if (bi >= bend)
            return;
        std::string text;
        for (; bi < bend; ++bi)
            text += b[bi];
        ops.insert(text);
    };
    while (p < pairs.size()) {
        size_t run = 1;
        while (p + run < pairs.size() && pairs[p + run].first == pairs[p].first + run &&
               pairs[p + run].second == pairs[p].second + run)
            ++run;
        size_t a0 = pairs[p].first, b0 = pairs[p].second;
        if (a0 != ai)
            ops.set(offset[a0], line_no[a0]);
        insert_upto(b0);
        ops.copy(offset[a0 + run] - offset[a0], line_no[a0 + run] - line_no[a0]);
        ai = a0 + run;
        bi = b0 + run;
        p += run;
    }
    if (ai != a.size())
        ops.set(offset[a.size()], line_no[a.size()]);
    insert_upto(b.size());
    return ops.end();
}

// ---- Whole histories ------------------------------------------------------

struct revision {
    std::string number; // archive revision number, e.g. "1.3" or "1.2.1.1"
    std::string text;
    std::string author = "jdoe";
    std::string log = "changed\n";
    dos_date date;
    // Overrides of the stored text: a hand-made delta instead of the computed
    // one, or the full text even where a base exists.
    std::optional<delta_ops> delta;
    bool store_full = false;
};

struct history {
    std::string work_name = "hello.c";
    std::string description = "a test file\n";
    std::string comment = " * ";
    std::string access;
    bool strict = false, read_only = false, binary = false;
    std::vector<std::pair<std::string, std::string>> labels, locks; // (name, revision)
    std::vector<revision> revisions;
};

inline std::vector<unsigned> number_fields(std::string_view n)
{
    std::vector<unsigned> f;
    unsigned v = 0;
    for (char c : n) {
        if (c == '.') {
            f.push_back(v);
            v = 0;
        } else {
            v = v * 10 + static_cast<unsigned>(c - '0');
        }
    }
    f.push_back(v);
    return f;
}

// The revision whose text a revision's delta is built from: the next newer
// trunk revision for the trunk (none for the head), the branch point for a
// branch's first revision, else the previous revision on the branch.
inline const revision *base_of(const history &h, const revision &r)
{
    std::vector<unsigned> fr = number_fields(r.number);
    const revision *best = nullptr;
    std::vector<unsigned> best_f;
    for (const revision &o : h.revisions) {
        std::vector<unsigned> fo = number_fields(o.number);
        if (fr.size() == 2) {
            if (fo.size() == 2 && fo > fr && (!best || fo < best_f))
                best = &o, best_f = fo;
            continue;
        }
        if (fo.size() == fr.size() && std::equal(fo.begin(), fo.end() - 1, fr.begin()) &&
            fo.back() < fr.back() && (!best || fo > best_f))
            best = &o, best_f = fo;
    }
    if (best || fr.size() == 2)
        return best;
    std::string point = r.number.substr(0, r.number.rfind('.'));
    point = point.substr(0, point.rfind('.'));
    for (const revision &o : h.revisions)
        if (o.number == point)
            return &o;
    return nullptr;
}

// The archive's records (h.binary makes the deltas byte-wise): header records first, then per revision its
// version, date, owner, log and text (full for the head, else a delta).
inline std::string write_history(const history &h)
{
    writer w;
    w.work_name(h.work_name)
        .comment_leader(h.comment)
        .description(h.description)
        .flags(h.strict, h.read_only);
    if (!h.access.empty())
        w.access(h.access);
    for (const auto &[name, rev] : h.labels)
        w.label(name, rev);
    for (const auto &[user, rev] : h.locks)
        w.lock(user, rev);
    for (const revision &r : h.revisions) {
        w.revision(r.number).date(r.date).owner(r.author).log(r.log);
        const revision *base = base_of(h, r);
        if (r.delta)
            w.delta(*r.delta);
        else if (base && !r.store_full)
            w.delta(make_delta(base->text, r.text, h.binary));
        else
            w.full_text(r.text);
    }
    return w.bytes;
}

// ---- Crafted archives -----------------------------------------------------

// A history whose few bytes rebuild to large texts: a head of head_bytes
// bytes (one line), `doublings` revisions whose deltas copy their whole base
// twice (out of order, so the archive is converted from full texts), then
// `plateau` revisions that copy their base once.  Every plateau revision's
// text is head_bytes << doublings bytes; each costs the archive a few dozen
// bytes.
inline history copy_bomb(uint32_t head_bytes, int doublings, int plateau)
{
    history h;
    h.work_name = "bomb.c";
    const int count = 1 + doublings + plateau;
    uint32_t size = head_bytes;
    for (int i = count; i >= 1; --i) {
        revision r;
        r.number = "1." + std::to_string(i);
        r.log = "";
        if (i == count) {
            r.text = std::string(size - 1, 'b') + "\n";
        } else if (i > count - 1 - doublings) {
            r.delta = delta_ops().copy(size, size / head_bytes).set(0, 0).copy(size, size / head_bytes).end();
            size *= 2;
        } else {
            r.delta = delta_ops().copy(size, size / head_bytes).end();
        }
        h.revisions.push_back(std::move(r));
    }
    return h;
}

} // namespace pvcs_fixture

#endif
