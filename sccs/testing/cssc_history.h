// Test histories made with the real SCCS tools: a history built edit by
// edit in a scratch directory, and random changes of line lists.
#ifndef SCCS_TESTING_CSSC_HISTORY_H
#define SCCS_TESTING_CSSC_HISTORY_H

#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"
#include "sccs/testing/tolmach_tools.h"

namespace rcs_testing {

// Builds an SCCS history with the CSSC tools in a scratch directory.
struct cssc_history {
    const scratch_dir &dir;
    std::string name; // working-file name
    std::vector<std::string> lines; // content of the last edit

    std::string sfile() const { return "s." + name; }

    static std::string text_of(const std::vector<std::string> &lines)
    {
        std::string t;
        for (const std::string &l : lines)
            t += l + "\n";
        return t;
    }

    void create(const std::vector<std::string> &content, const std::string &comment,
                const std::string &admin_args)
    {
        write_file(dir / name, text_of(content));
        std::vector<std::string> argv = {cssc("admin"), "-i" + name, "-y" + comment};
        for (const std::string &a : split_words(admin_args))
            argv.push_back(a);
        argv.push_back(sfile());
        run_result r = run_program(argv, in_dir(dir.path()));
        ASSERT_EQ(r.status, 0) << r.err;
        std::remove((dir / name).c_str());
    }

    // Checks out sid for editing, writes content and makes the delta;
    // returns the SID of the new delta.
    std::string edit(const std::string &sid, bool branch, const std::vector<std::string> &content,
                     const std::string &comment, const std::string &mrs = "")
    {
        std::vector<std::string> get = {cssc("get"), "-e"};
        if (branch)
            get.push_back("-b");
        if (!sid.empty())
            get.push_back("-r" + sid);
        get.push_back(sfile());
        run_result g = run_program(get, in_dir(dir.path()));
        EXPECT_EQ(g.status, 0) << g.err;
        std::smatch m;
        std::string created;
        if (std::regex_search(g.out, m, std::regex("new delta ([0-9.]+)")))
            created = m[1];
        std::remove((dir / name).c_str());
        write_file(dir / name, text_of(content));
        std::vector<std::string> delta = {cssc("delta"), "-y" + comment};
        if (!mrs.empty())
            delta.push_back("-m" + mrs);
        delta.push_back(sfile());
        run_result d = run_program(delta, in_dir(dir.path()));
        EXPECT_EQ(d.status, 0) << d.err;
        return created;
    }

    // The same with any options of get -e (-i and -x lists among them):
    // the SID of the new delta, empty when get refuses.
    std::string edit_with(const std::string &get_options, const std::vector<std::string> &content,
                          const std::string &comment)
    {
        std::vector<std::string> get = {cssc("get"), "-e"};
        for (const std::string &a : split_words(get_options))
            get.push_back(a);
        get.push_back(sfile());
        run_result g = run_program(get, in_dir(dir.path()));
        std::smatch m;
        std::string created;
        if (g.status == 0 && std::regex_search(g.out, m, std::regex("new delta ([0-9.]+)")))
            created = m[1];
        std::remove((dir / name).c_str());
        if (created.empty())
            return created;
        write_file(dir / name, text_of(content));
        run_result d = run_program({cssc("delta"), "-y" + comment, sfile()}, in_dir(dir.path()));
        EXPECT_EQ(d.status, 0) << d.err;
        return created;
    }

    // The text get gives with these options, as lines.
    std::vector<std::string> text_with(const std::string &get_options) const
    {
        std::vector<std::string> get = {cssc("get"), "-p", "-k", "-s"};
        for (const std::string &a : split_words(get_options))
            get.push_back(a);
        get.push_back(sfile());
        run_result g = run_program(get, in_dir(dir.path()));
        std::vector<std::string> lines;
        std::istringstream in(g.out);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    // rmdel of the delta; false when rmdel refuses.
    bool rmdel(const std::string &sid)
    {
        return run_program({cssc("rmdel"), "-r" + sid, sfile()}, in_dir(dir.path())).status == 0;
    }
};

// Gives the deltas of the SCCS file, in table order (newest first), the
// times that time_of(k, count) gives for the k-th of count deltas, in the
// SCCS form "yy/mm/dd hh:mm:ss", and the users that user_of(k) gives, when
// given; then mends the checksum.  Returns the table index of every SID.
inline std::map<std::string, std::size_t>
set_delta_times(const scratch_dir &dir, const std::string &sfile,
                const std::function<std::string(std::size_t, std::size_t)> &time_of,
                const std::function<std::string(std::size_t)> &user_of = nullptr)
{
    std::string text = read_file(dir / sfile);
    std::size_t count = sccs_sids(text).size();
    std::regex d_line("(\001d [A-Z] ([0-9.]+) )[0-9/]+ [0-9:]+ ([^ \n]+) ");
    std::map<std::string, std::size_t> of_sid;
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), d_line), end; it != end; ++it) {
        std::size_t k = of_sid.size();
        of_sid[(*it)[2]] = k;
        out.append(last, (*it)[0].first);
        out += (*it)[1].str() + time_of(k, count) + " " + (user_of ? user_of(k) : (*it)[3].str()) + " ";
        last = (*it)[0].second;
    }
    out.append(last, text.cend());
    write_file(dir / sfile, out);
    run_result z = run_program({cssc("admin"), "-z", sfile}, in_dir(dir.path()));
    EXPECT_EQ(z.status, 0) << z.err;
    return of_sid;
}

inline std::vector<std::string> numbered(const std::string &prefix, int n)
{
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i)
        v.push_back(prefix + std::to_string(i));
    return v;
}

// A random change: deletions, insertions and replacements of runs.
inline std::vector<std::string> mutate(std::vector<std::string> lines, std::mt19937 &rng, int tag)
{
    int changes = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < changes; ++c) {
        std::size_t at = lines.empty() ? 0 : rng() % (lines.size() + 1);
        std::size_t del = lines.empty() ? 0 : rng() % 4;
        if (at + del > lines.size())
            del = lines.size() - at;
        lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + del));
        std::size_t ins = rng() % 4;
        for (std::size_t k = 0; k < ins; ++k) {
            std::string line(1, 'r');
            line += std::to_string(tag) + "." + std::to_string(c) + "." + std::to_string(k);
            if (rng() % 5 == 0)
                line += " @at@";
            lines.insert(lines.begin() + static_cast<long>(at + k), line);
        }
    }
    return lines;
}

} // namespace rcs_testing

#endif
