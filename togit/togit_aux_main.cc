// The byte-exact steps of rcsconv-git, which runs this program:
//   classify                  NUL-ended paths in, "S" or "P" and the path out for histories
//   outline ARCHIVE           "head REV", "rev REV BRANCH INSTANT AUTHOR", "label NAME REV" lines
//   shift-days REJECTS        NUL-ended archive paths in: the whole days to move every
//                             date by; archives with dates git cannot hold go to REJECTS
//   shift-archives DAYS FROM TO NAME...   FROM/NAME with its dates moved into TO/NAME
//   shift-stream SECONDS      a fast-import stream with its times moved
//   move-all                  NUL-ended pairs in: each file renamed to the name after it
//   version                   the version line of rcsconv-git
//   raw-records REF           git log -z --raw of REF in: "AUTHOR\1TIME\1BLOB REF PATH" records
//   check-reached WINDOW EXPECTED REACHED   the expected records git lacks
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/program_info.h"
#include "togit/archive_date.h"
#include "togit/archive_outline.h"
#include "togit/archive_shift.h"
#include "togit/git_branch.h"
#include "togit/history_kind.h"
#include "togit/reach_check.h"
#include "togit/stream_shift.h"

namespace {

const char kProgram[] = "rcsconv-git";
// The first instant cvs-fast-export takes: 1982-01-01 00:00:00 UTC.
constexpr std::int64_t kImporterEpoch = 378691200;

int usage()
{
    std::fprintf(stderr, "%s: the helper was run with arguments it does not take\n", kProgram);
    return 2;
}

bool read_whole(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool read_archive(const std::string &path, std::string &text, archive_outline &outline)
{
    std::string err;
    if (!read_whole(path, text)) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), std::strerror(errno));
        return false;
    }
    if (!read_outline(text, outline, err)) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), err.c_str());
        return false;
    }
    return true;
}

int classify()
{
    for (std::string path; std::getline(std::cin, path, '\0');) {
        history_kind kind = kind_of(path);
        if (kind == history_kind::kNone)
            continue;
        std::cout << (kind == history_kind::kSccs ? 'S' : 'P') << path << '\0';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int outline(const std::string &path)
{
    std::string text;
    archive_outline o;
    if (!read_archive(path, text, o))
        return 1;
    std::cout << "head " << o.head << '\n';
    for (const outline_revision &rev : o.revisions) {
        std::string branch = git_branch_of(o.symbols, rev.number);
        std::optional<std::int64_t> instant = date_instant(rev.date);
        std::cout << "rev " << rev.number << ' ' << (branch.empty() ? "-" : branch) << ' '
                  << (instant ? std::to_string(*instant) : "-") << ' ' << rev.author << '\n';
    }
    for (const auto &[name, number] : labels_of(o.symbols))
        std::cout << "label " << name << ' ' << number << '\n';
    return 0;
}

int shift_days(const std::string &rejects_path)
{
    std::ofstream rejects(rejects_path, std::ios::binary);
    std::int64_t oldest = kImporterEpoch;
    int status = 0;
    for (std::string path; std::getline(std::cin, path, '\0');) {
        std::string text;
        archive_outline o;
        if (!read_archive(path, text, o)) {
            status = 1;
            continue;
        }
        std::optional<std::int64_t> t = oldest_instant(o);
        if (t && *t < 0)
            rejects << path << '\0';
        else if (t && *t < oldest)
            oldest = *t;
    }
    std::cout << days_past_epoch(oldest, kImporterEpoch) << '\n';
    return rejects ? status : 1;
}

int shift_archives(const std::string &days_text, const std::string &from, const std::string &to,
                   const std::vector<std::string> &names)
{
    std::int64_t days = std::stoll(days_text);
    int status = 0;
    for (const std::string &name : names) {
        std::string text, err;
        archive_outline o;
        if (!read_archive(from + "/" + name, text, o) || !shift_dates(text, o, days, err)) {
            if (!err.empty())
                std::fprintf(stderr, "%s: %s: %s\n", kProgram, name.c_str(), err.c_str());
            status = 1;
            continue;
        }
        std::ofstream out(to + "/" + name, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "%s: %s: write error\n", kProgram, (to + "/" + name).c_str());
            status = 1;
        }
    }
    return status;
}

int run_shift_stream(const std::string &seconds_text)
{
    std::ios::sync_with_stdio(false);
    std::string err;
    if (!shift_stream(std::cin, std::cout, std::stoll(seconds_text), err)) {
        std::fprintf(stderr, "%s: the fast-import stream: %s\n", kProgram, err.c_str());
        return 1;
    }
    return 0;
}

int move_all()
{
    int status = 0;
    for (std::string from, to; std::getline(std::cin, from, '\0') && std::getline(std::cin, to, '\0');)
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            std::fprintf(stderr, "%s: %s: %s\n", kProgram, to.c_str(), std::strerror(errno));
            status = 1;
        }
    return status;
}

// git log --format=%x01%an%x01%at --raw -z: each commit's author and time
// as a token "\1AUTHOR\1TIME", then the entries of its raw difference,
// ":MODE MODE OLD NEW STATUS" and the path.
int raw_records(const std::string &ref)
{
    std::ios::sync_with_stdio(false);
    std::string stamp; // "AUTHOR\1TIME" of the commit being read
    for (std::string token; std::getline(std::cin, token, '\0');) {
        if (!token.empty() && token[0] == '\1') {
            stamp = token.substr(1);
            std::cout << stamp << "\1* " << ref << '\0';
            continue;
        }
        std::size_t colon = token.find(':');
        if (colon == std::string::npos || token.find_first_not_of('\n') != colon)
            continue;
        std::istringstream fields(token.substr(colon + 1));
        std::string old_mode, new_mode, old_blob, new_blob, status, path;
        fields >> old_mode >> new_mode >> old_blob >> new_blob >> status;
        if (!std::getline(std::cin, path, '\0'))
            break;
        if (status != "D" && new_blob.find_first_not_of('0') != std::string::npos)
            std::cout << stamp << '\1' << new_blob << ' ' << ref << ' ' << path << '\0';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

bool read_records(const std::string &path, std::vector<std::string> &records)
{
    std::ifstream in(path, std::ios::binary);
    for (std::string record; std::getline(in, record, '\0');)
        records.push_back(record);
    return !in.bad() && (in.eof() || in.good());
}

// The expected records that git lacks: "M KEY" for a blob not on the
// branch at the path, "W KEY" for one that no commit of the revision's
// author and time wrote.
int check_reached_records(const std::string &window, const std::string &expected_path,
                          const std::string &reached_path)
{
    std::vector<std::string> expected, reached;
    if (!read_records(expected_path, expected) || !read_records(reached_path, reached)) {
        std::fprintf(stderr, "%s: the records of the check cannot be read\n", kProgram);
        return 1;
    }
    for (const reach_fault &f : check_reached(expected, reached, std::stoll(window)))
        std::cout << (f.missing ? "M " : "W ") << f.key << '\0';
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    const std::string &what = args[0];
    if (what == "classify" && args.size() == 1)
        return classify();
    if (what == "outline" && args.size() == 2)
        return outline(args[1]);
    if (what == "shift-days" && args.size() == 2)
        return shift_days(args[1]);
    if (what == "shift-archives" && args.size() >= 4)
        return shift_archives(args[1], args[2], args[3], {args.begin() + 4, args.end()});
    if (what == "shift-stream" && args.size() == 2)
        return run_shift_stream(args[1]);
    if (what == "version" && args.size() == 1) {
        host_print_version(kProgram, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (what == "move-all" && args.size() == 1)
        return move_all();
    if (what == "check-reached" && args.size() == 4)
        return check_reached_records(args[1], args[2], args[3]);
    if (what == "raw-records" && args.size() == 2)
        return raw_records(args[1]);
    return usage();
}
