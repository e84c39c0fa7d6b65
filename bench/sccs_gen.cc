// Writes big SCCS histories straight into the file, weave and checksum
// included, much faster than the SCCS tools could make them delta by delta:
//   sccs_gen lines N OUT
//       N deltas of one inserted line each, at scattered places: a weave
//       of only N lines
//   sccs_gen edits DELTAS LINES CHANGED OUT
//       a first delta of LINES lines, then DELTAS - 1 deltas that each
//       replace CHANGED lines at scattered places
//   sccs_gen nested N OUT
//       N insert blocks, each opened inside the one before and all closed
//       at the end, the oldest first
//   sccs_gen lists N ENTRIES OUT
//       the deltas of "lines", each from the second on with an include,
//       exclude or ignore list (in turn), ENTRIES entries in all, naming
//       older deltas at random, some more than once
//   sccs_gen biglist N ENTRIES OUT
//       the deltas of "lines", the one in the middle with one exclude list
//       of ENTRIES entries naming the deltas before it over and over
// Every delta is on the trunk, one hour after the one before.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// One line of the weave: a text line, or a control line of a delta's block.
struct weave_line {
    char control = 0; // 'I', 'D' or 'E'; 0 for a text line
    int serial = 0; // the block's delta (control lines only)
    std::string text; // text lines only
    bool deleted = false;
};

struct delta_counts {
    int inserted = 0, deleted = 0, unchanged = 0;
};

struct history {
    std::vector<weave_line> weave;
    std::vector<delta_counts> deltas; // by serial - 1
    std::vector<std::string> lists; // by serial - 1: the i, x or g line, if any
    unsigned seed = 4711;

    unsigned next(unsigned n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; }

    // Index in the weave of the text line visible as line `line` (from 0) of
    // the newest revision; the weave's end for one past the last.
    size_t visible_at(int line) const
    {
        for (size_t i = 0; i < weave.size(); ++i)
            if (weave[i].control == 0 && !weave[i].deleted && line-- == 0)
                return i;
        return weave.size();
    }

    void insert_block(size_t at, int serial, const std::vector<std::string> &texts)
    {
        std::vector<weave_line> block {{'I', serial, {}, false}};
        for (const std::string &t : texts)
            block.push_back({0, 0, t, false});
        block.push_back({'E', serial, {}, false});
        weave.insert(weave.begin() + static_cast<long>(at), block.begin(), block.end());
    }

    // Replaces visible line `line` of the newest revision by `text`.
    void replace(int line, int serial, const std::string &text)
    {
        size_t at = visible_at(line);
        weave[at].deleted = true;
        weave.insert(weave.begin() + static_cast<long>(at), {'D', serial, {}, false});
        weave.insert(weave.begin() + static_cast<long>(at + 2), {'E', serial, {}, false});
        insert_block(at + 3, serial, {text});
    }
};

std::string line_text(int serial, int k)
{
    return "delta " + std::to_string(serial) + " line " + std::to_string(k) + "\n";
}

// Each block holds one line and sits between two others, so the order of
// the serials is the whole weave.
history one_line_deltas(int n)
{
    history h;
    std::vector<int> order;
    for (int s = 1; s <= n; ++s) {
        order.insert(order.begin() + h.next(static_cast<unsigned>(s)), s);
        h.deltas.push_back({1, 0, s - 1});
    }
    for (int s : order)
        h.insert_block(h.weave.size(), s, {line_text(s, 0)});
    return h;
}

history edited(int deltas, int lines, int changed)
{
    history h;
    std::vector<std::string> first;
    for (int k = 0; k < lines; ++k)
        first.push_back(line_text(1, k));
    h.insert_block(0, 1, first);
    h.deltas.push_back({lines, 0, 0});
    for (int s = 2; s <= deltas; ++s) {
        std::set<int> at; // distinct lines: a delta never replaces its own line
        while (static_cast<int>(at.size()) < changed)
            at.insert(static_cast<int>(h.next(static_cast<unsigned>(lines))));
        int c = 0;
        for (int line : at)
            h.replace(line, s, line_text(s, c++));
        h.deltas.push_back({changed, changed, lines - changed});
    }
    return h;
}

history nested(int n)
{
    history h;
    for (int s = 1; s <= n; ++s) {
        h.weave.push_back({'I', s, {}, false});
        h.weave.push_back({0, 0, line_text(s, 0), false});
        h.deltas.push_back({1, 0, s - 1});
    }
    for (int s = 1; s <= n; ++s)
        h.weave.push_back({'E', s, {}, false});
    return h;
}

// Gives delta s (from the second on) an include, exclude or ignore list, in
// turn, of entries(s) serials older than s.
history with_lists(history h, int (*entries)(int serial, int n, long total), long total)
{
    int n = static_cast<int>(h.deltas.size());
    h.lists.assign(static_cast<size_t>(n), "");
    const char keys[] = {'i', 'x', 'g'};
    for (int s = 2; s <= n; ++s) {
        int k = entries(s, n, total);
        if (k == 0)
            continue;
        std::string line = std::string("\001") + keys[s % 3];
        for (int j = 0; j < k; ++j)
            line += " " + std::to_string(1 + h.next(static_cast<unsigned>(s - 1)));
        h.lists[static_cast<size_t>(s - 1)] = line + "\n";
    }
    return h;
}

// ENTRIES spread over every delta from the second on.
int spread_entries(int serial, int n, long total)
{
    long each = total / (n - 1);
    return static_cast<int>(serial == n ? total - each * (n - 2) : each);
}

// ENTRIES in one exclude list, of the delta in the middle (x: serial 3k + 1).
int middle_entries(int serial, int n, long total)
{
    int middle = n / 2 - (n / 2) % 3 + 1;
    return serial == (middle > 1 ? middle : 4) ? static_cast<int>(total) : 0;
}

std::string sccs_date(int serial)
{
    std::time_t t = 788918400 + static_cast<std::time_t>(serial) * 3600; // 1995-01-01 and on
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d", tm.tm_year % 100, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Everything after the checksum line: the delta table newest first, the
// empty user list, flags and description, then the weave.
std::string file_body(const history &h)
{
    std::string out;
    char buf[128];
    for (int s = static_cast<int>(h.deltas.size()); s >= 1; --s) {
        const delta_counts &c = h.deltas[static_cast<size_t>(s - 1)];
        std::snprintf(buf, sizeof buf, "\001s %05d/%05d/%05d\n\001d D 1.%d %s bench %d %d\n", c.inserted,
                      c.deleted, c.unchanged, s, sccs_date(s).c_str(), s, s - 1);
        out += buf;
        if (!h.lists.empty())
            out += h.lists[static_cast<size_t>(s - 1)];
        out += "\001c delta " + std::to_string(s) + "\n\001e\n";
    }
    out += "\001u\n\001U\n\001t\n\001T\n";
    for (const weave_line &l : h.weave)
        out += l.control ? std::string("\001") + l.control + " " + std::to_string(l.serial) + "\n" : l.text;
    return out;
}

int write(const char *name, const history &h)
{
    std::string body = file_body(h);
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    char head[16];
    std::snprintf(head, sizeof head, "\001h%05u\n", sum & 0xFFFF);
    std::ofstream out(name, std::ios::binary);
    out << head << body;
    return out.flush() ? 0 : 1;
}

int number(const char *arg)
{
    int n = std::atoi(arg);
    if (n < 1) {
        std::fprintf(stderr, "sccs_gen: %s is not a positive count\n", arg);
        std::exit(2);
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "lines" && argc == 4)
        return write(argv[3], one_line_deltas(number(argv[2])));
    if (kind == "nested" && argc == 4)
        return write(argv[3], nested(number(argv[2])));
    if ((kind == "lists" || kind == "biglist") && argc == 5) {
        int n = number(argv[2]);
        if (n < 4) {
            std::fprintf(stderr, "sccs_gen: %s needs 4 deltas or more\n", kind.c_str());
            return 2;
        }
        return write(argv[4],
                     with_lists(one_line_deltas(n), kind == "lists" ? spread_entries : middle_entries,
                                number(argv[3])));
    }
    if (kind == "edits" && argc == 6) {
        int lines = number(argv[3]), changed = number(argv[4]);
        if (changed > lines)
            changed = lines;
        return write(argv[5], edited(number(argv[2]), lines, changed));
    }
    std::fprintf(
        stderr,
        "usage: sccs_gen lines N OUT | sccs_gen edits DELTAS LINES CHANGED OUT | sccs_gen nested N OUT\n"
        "       sccs_gen lists N ENTRIES OUT | sccs_gen biglist N ENTRIES OUT\n");
    return 2;
}
