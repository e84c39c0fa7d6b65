// Writes PVCS archives with the converter's test fixture writer:
//   birrow_gen sample OUT.arc
//       the small sample archive shipped in samples/pvcs/
//   birrow_gen bench OUT.arc TEXTDIR [REVISIONS] [LINES] [moved]
//       a trunk of REVISIONS (400) revisions of a LINES-line (5000) text with
//       in-order deltas, and every revision's full text as TEXTDIR/1.N;
//       with "moved", revision 1.1 moves the second half of its text before
//       the first, so that the archive is written from full texts
//   birrow_gen order newest|oldest|mixed OUT [REVISIONS]
//       a trunk of REVISIONS (80000) revisions of a ten-line text, ten
//       thousand to a release, each changing one line, with the revision
//       records stored newest first, oldest first or in a scattered order
//   birrow_gen bomb OUT PLATEAU
//       a crafted archive: a 1 KB head, deltas that double it up to the
//       largest text a single revision may have for the archive's size,
//       then PLATEAU revisions of that size, a few dozen bytes each
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "pvcs/testing/pvcs_fixture.h"
#include "testing/files.h"

namespace {

using pvcs_fixture::history;
using pvcs_fixture::revision;

revision rev(const std::string &number, const std::string &text, const std::string &log, int day)
{
    revision r;
    r.number = number;
    r.text = text;
    r.log = log;
    r.date = {1994, 3, day, 9, 15, 0};
    return r;
}

history sample()
{
    history h;
    h.work_name = "hello.c";
    h.description = "Greeting program, kept under PVCS until its conversion";
    h.comment = " * ";
    h.access = "ann bob";
    h.labels = {{"release_1", "1.2"}, {"fix_branch", "1.2.1.1"}};
    h.locks = {{"bob", "1.3"}};
    const std::string v1 =
        "#include <stdio.h>\n\nint main(void)\n{\n    printf(\"hello\\n\");\n    return 0;\n}\n";
    const std::string v2 = "#include <stdio.h>\n\n/* Greets the world. */\nint main(void)\n{\n"
                           "    printf(\"hello, world\\n\");\n    return 0;\n}\n";
    const std::string v3 = "#include <stdio.h>\n\n/* Greets the world; mail bugs to ann@example. */\n"
                           "int main(int argc, char **argv)\n{\n    (void)argv;\n"
                           "    printf(\"hello, world (%d)\\n\", argc);\n    return 0;\n}\n";
    const std::string b1 = "#include <stdio.h>\n\n/* Greets the world. */\nint main(void)\n{\n"
                           "    printf(\"hello, world\\n\");\n    fflush(stdout);\n    return 0;\n}\n";
    h.revisions = {rev("1.3", v3, "Count the arguments.\n", 20),
                   rev("1.2", v2, "Greet the whole world.\n", 12), rev("1.1", v1, "First version.\n", 3),
                   rev("1.2.1.1", b1, "Flush before leaving.\n", 14)};
    h.revisions[0].author = "bob";
    h.revisions[2].author = "ann";
    return h;
}

// Revision k's text: the 5000 lines of revision 1, each revision since
// replacing, inserting or deleting a handful of lines at random places.
std::vector<std::string> bench_texts(int revisions, int lines)
{
    std::vector<std::string> text;
    for (int i = 0; i < lines; ++i)
        text.push_back("line " + std::to_string(i) +
                       " of the benchmark text, with some words to make it longer\n");
    std::vector<std::string> out;
    unsigned seed = 4711;
    auto next = [&seed](unsigned n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
    for (int r = 0; r < revisions; ++r) {
        if (r > 0) {
            for (int e = 0; e < 6; ++e) {
                unsigned at = next(static_cast<unsigned>(text.size()));
                std::string line = "revision " + std::to_string(r + 1) + " edit " + std::to_string(e) + "\n";
                switch (next(3)) {
                case 0:
                    text[at] = line;
                    break;
                case 1:
                    text.insert(text.begin() + at, line);
                    break;
                default:
                    if (text.size() > 10)
                        text.erase(text.begin() + at);
                }
            }
        }
        std::string joined;
        for (const std::string &l : text)
            joined += l;
        out.push_back(joined);
    }
    return out;
}

// Where a text's second half of lines begins.
size_t half_of(const std::string &text)
{
    size_t at = 0;
    for (size_t lines = std::count(text.begin(), text.end(), '\n') / 2; lines > 0; --lines)
        at = text.find('\n', at) + 1;
    return at;
}

std::string moved_halves(const std::string &text)
{
    size_t half = half_of(text);
    return text.substr(half) + text.substr(0, half);
}

// The delta that builds moved_halves(base) from base.
pvcs_fixture::delta_ops moved_delta(const std::string &base)
{
    uint32_t half = static_cast<uint32_t>(half_of(base)), size = static_cast<uint32_t>(base.size());
    uint32_t first = static_cast<uint32_t>(std::count(base.begin(), base.begin() + half, '\n'));
    uint32_t second = static_cast<uint32_t>(std::count(base.begin() + half, base.end(), '\n'));
    return pvcs_fixture::delta_ops()
        .set(half, first)
        .copy(size - half, second)
        .set(0, 0)
        .copy(half, first)
        .end();
}

// Trunk revision k (from 1) of the ordered history: release 1 + (k - 1) /
// 10000, and each revision sets line k % 10 of the text.
constexpr int kPerRelease = 10000;
constexpr int kTextLines = 10;

std::string trunk_number(int k)
{
    return std::to_string(1 + (k - 1) / kPerRelease) + "." + std::to_string(1 + (k - 1) % kPerRelease);
}

std::string trunk_text(int k)
{
    std::string text;
    for (int i = 0; i < kTextLines; ++i) {
        int set_by =
            k - ((k - i) % kTextLines + kTextLines) % kTextLines; // last revision up to k that set line i
        text +=
            "line " + std::to_string(i) + " as of revision " + std::to_string(set_by > 0 ? set_by : 0) + "\n";
    }
    return text;
}

// The records of revision k: the head in full, every other one as a delta
// from the next newer revision.
std::string revision_records(int k, int revisions)
{
    pvcs_fixture::writer w;
    std::time_t t = 631152000 + static_cast<std::time_t>(k) * 3600; // 1990-01-01 and on, an hour apart
    std::tm tm {};
    gmtime_r(&t, &tm);
    w.revision(trunk_number(k))
        .date({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec})
        .owner("bench")
        .log("revision " + std::to_string(k) + "\n");
    if (k == revisions)
        w.full_text(trunk_text(k));
    else
        w.delta(pvcs_fixture::make_delta(trunk_text(k + 1), trunk_text(k)));
    return w.bytes;
}

// Writes a file, saying which one and why when that fails.
bool write_out(const std::string &path, const std::string &bytes)
{
    errno = 0;
    if (rcs_testing::write_file(path, bytes))
        return true;
    std::fprintf(stderr, "birrow_gen: cannot write %s%s%s\n", path.c_str(), errno ? ": " : "",
                 errno ? std::strerror(errno) : "");
    return false;
}

int ordered(const std::string &order, const char *out, int revisions)
{
    std::vector<int> sequence;
    for (int k = revisions; k >= 1; --k)
        sequence.push_back(k);
    if (order == "oldest") {
        std::reverse(sequence.begin(), sequence.end());
    } else if (order == "mixed") {
        unsigned seed = 4711;
        for (size_t i = sequence.size(); i > 1; --i)
            std::swap(sequence[i - 1], sequence[(seed = seed * 1103515245u + 12345u) / 65536u % i]);
    } else if (order != "newest") {
        return 2;
    }
    pvcs_fixture::writer w;
    w.work_name("big.txt").comment_leader(" * ").description("benchmark text\n").flags(false, false);
    for (int k : sequence)
        w.raw(revision_records(k, revisions));
    return write_out(out, w.bytes) ? 0 : 1;
}

// The copy bomb with as many doublings as the bound of a single rebuilt
// text (64 times the archive's size plus 1 MB) lets through.
int bomb(const char *out, int plateau)
{
    constexpr uint32_t kHead = 1024;
    int doublings = 0;
    for (;;) {
        size_t size =
            pvcs_fixture::write_history(pvcs_fixture::copy_bomb(kHead, doublings + 1, plateau)).size();
        if ((uint64_t {kHead} << (doublings + 1)) > 64 * uint64_t {size} + (1u << 20) || doublings >= 20)
            break;
        ++doublings;
    }
    return write_out(out, pvcs_fixture::write_history(pvcs_fixture::copy_bomb(kHead, doublings, plateau)))
        ? 0
        : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "sample")
        return write_out(argv[2], pvcs_fixture::write_history(sample())) ? 0 : 1;
    if (argc >= 4 && std::string(argv[1]) == "order") {
        int revisions = argc > 4 ? std::atoi(argv[4]) : 80000;
        int result = revisions >= 1 ? ordered(argv[2], argv[3], revisions) : 2;
        if (result != 2)
            return result;
    }
    if (argc >= 4 && std::string(argv[1]) == "bomb")
        return bomb(argv[2], std::atoi(argv[3]));
    if (argc < 4 || std::string(argv[1]) != "bench") {
        std::fprintf(
            stderr,
            "usage: birrow_gen sample OUT | birrow_gen bench OUT TEXTDIR [REVISIONS] [LINES] [moved] |"
            " birrow_gen order newest|oldest|mixed OUT [REVISIONS] | birrow_gen bomb OUT PLATEAU\n");
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(argv[3], error)) {
        std::fprintf(stderr, "birrow_gen: the text directory %s is missing (make it first)\n", argv[3]);
        return 1;
    }
    int revisions = argc > 4 ? std::atoi(argv[4]) : 400;
    int lines = argc > 5 ? std::atoi(argv[5]) : 5000;
    bool moved = argc > 6 && std::string(argv[6]) == "moved";
    std::vector<std::string> texts = bench_texts(revisions, lines);
    if (moved && revisions > 1)
        texts[0] = moved_halves(texts[1]);
    history h;
    h.work_name = "big.txt";
    for (int r = revisions; r >= 1; --r) {
        revision v;
        v.number = "1." + std::to_string(r);
        v.text = texts[static_cast<size_t>(r - 1)];
        v.log = "revision " + std::to_string(r) + "\n";
        v.date = {1990 + r / 365, 1 + (r / 28) % 12, 1 + r % 28, 10, 0, 0};
        if (moved && r == 1 && revisions > 1)
            v.delta = moved_delta(texts[1]);
        h.revisions.push_back(v);
        if (!write_out(std::string(argv[3]) + "/1." + std::to_string(r), v.text))
            return 1;
    }
    return write_out(argv[2], pvcs_fixture::write_history(h)) ? 0 : 1;
}
