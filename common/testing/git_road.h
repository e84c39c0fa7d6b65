// Test support: the road from archives to git that users take, run with
// the real tools: cvs-fast-export piped into git fast-import in a scratch
// repository, and check-outs by cvs from a scratch repository root whose
// modules are the directories of archives.
#ifndef COMMON_TESTING_GIT_ROAD_H
#define COMMON_TESTING_GIT_ROAD_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/branchtag.h"
#include "testing/files.h"
#include "testing/run.h"

namespace git_road {

using rcs_testing::run_result;

// A run of git, cvs or cvs-fast-export in dir, kept off the user's own
// set-up of git and cvs, and off the repository of a git command that runs
// the tests (a hook or "rebase -x" names it in GIT_DIR and its kin).
inline run_result road_run(const std::string &dir, const std::vector<std::string> &argv,
                           const std::optional<std::string> &input = std::nullopt)
{
    rcs_testing::run_options o = rcs_testing::in_dir(dir);
    o.env = rcs_testing::environment_without({"HOME", "GIT_CONFIG_NOSYSTEM", "GIT_DIR", "GIT_WORK_TREE",
                                              "GIT_INDEX_FILE", "GIT_COMMON_DIR", "GIT_OBJECT_DIRECTORY",
                                              "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_NAMESPACE",
                                              "GIT_PREFIX", "GIT_REFLOG_ACTION", "CVSROOT"},
                                             {"HOME=" + dir, "GIT_CONFIG_NOSYSTEM=1"});
    o.input = input;
    return rcs_testing::run_program(argv, o);
}

// The archives (",v" files) below tree, as "./" names in byte order.
inline std::string archive_list(const std::string &tree)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::recursive_directory_iterator(tree)) {
        std::string name = e.path().filename().string();
        if (name.size() >= 2 && name.compare(name.size() - 2, 2, ",v") == 0)
            names.push_back("./" + std::filesystem::relative(e.path(), tree).string());
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string &name : names)
        list += name + "\n";
    return list;
}

struct commit {
    std::string hash, author, message;
    long long time = 0; // seconds since 1970 in UTC
};

// The git repository that cvs-fast-export | git fast-import makes from
// every ",v" file under tree (git_dir is created).
struct repository {
    std::string git_dir;
    run_result exported; // cvs-fast-export's run; its output went to git
    run_result imported;

    // A repository made already (by rcsconv-git, for one).
    explicit repository(const std::string &dir) : git_dir(dir) { }

    repository(const std::string &tree, const std::string &dir) : git_dir(dir)
    {
        road_run(tree, {"git", "init", "-q", git_dir});
        exported = road_run(tree, {"cvs-fast-export"}, archive_list(tree));
        imported = road_run(git_dir, {"git", "fast-import", "--quiet"}, exported.out);
        exported.out.clear();
    }

    // cvs-fast-export and git fast-import both ran through, and every
    // branch of every archive had a name.
    testing::AssertionResult whole() const
    {
        if (exported.status != 0 || imported.status != 0)
            return testing::AssertionFailure() << "export: " << exported.err << "\nimport: " << imported.err;
        for (const char *fault : {"UNNAMED", "empty branch"})
            if (exported.err.find(fault) != std::string::npos)
                return testing::AssertionFailure() << exported.err;
        return testing::AssertionSuccess();
    }

    run_result git(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "git");
        return road_run(git_dir, args);
    }

    std::vector<std::string> branches() const
    {
        std::istringstream list(git({"for-each-ref", "--format=%(refname:short)", "refs/heads"}).out);
        std::vector<std::string> names;
        for (std::string name; std::getline(list, name);)
            names.push_back(name);
        return names;
    }

    // The commits reachable from ref, newest first.
    std::vector<commit> log(const std::string &ref) const
    {
        std::string text = git({"log", "--format=%H%x1f%an%x1f%at%x1f%B%x1e", ref, "--"}).out;
        std::vector<commit> commits;
        std::istringstream records(text);
        for (std::string rec; std::getline(records, rec, '\x1e');) {
            if (rec.find('\x1f') == std::string::npos)
                continue;
            std::istringstream fields(rec.substr(rec.find_first_not_of('\n')));
            commit c;
            std::string time;
            std::getline(fields, c.hash, '\x1f');
            std::getline(fields, c.author, '\x1f');
            std::getline(fields, time, '\x1f');
            std::getline(fields, c.message, '\x1e');
            c.time = std::stoll(time);
            commits.push_back(c);
        }
        return commits;
    }

    // The file at path in a commit; ok false when the commit has none.
    run_result file_at(const std::string &hash, const std::string &path) const
    {
        return git({"show", hash + ":" + path});
    }
};

// What one revision of a history should be in git.
struct expected_revision {
    std::string what; // for messages, e.g. "SCCS 1.2.1.1 of s.foo.c"
    std::string ref; // the branch it must be reachable from
    std::string path; // the file's path in the repository
    std::string content;
    std::string author;
    long long time = 0;
    std::string log_part; // a text the commit message holds
};

// Some commit reachable from the revision's branch has its content at its
// path, its author, its instant and its log text.
inline testing::AssertionResult arrived(const repository &repo, const expected_revision &want)
{
    std::vector<commit> commits = repo.log(want.ref);
    if (commits.empty())
        return testing::AssertionFailure() << want.what << ": no commits on branch " << want.ref;
    std::string near;
    for (const commit &c : commits) {
        if (c.author != want.author || c.time != want.time ||
            c.message.find(want.log_part) == std::string::npos)
            continue;
        run_result file = repo.file_at(c.hash, want.path);
        if (file.status == 0 && file.out == want.content)
            return testing::AssertionSuccess();
        near += "\n  commit " + c.hash + " has the author and time; content:\n" + file.out + file.err;
    }
    return testing::AssertionFailure() << want.what << ": no commit on " << want.ref << " by " << want.author
                                       << " at " << want.time << " with the content\n"
                                       << want.content << near;
}

// A scratch repository root for cvs, whose modules are directories of
// archives linked in.
struct cvs_root {
    std::string path;

    explicit cvs_root(const std::string &dir) : path(dir)
    {
        run_result init = road_run("/", {"cvs", "-d", path, "init"});
        EXPECT_EQ(init.status, 0) << init.err;
    }

    void add_module(const std::string &name, const std::string &archives) const
    {
        EXPECT_TRUE(rcs_testing::make_link(archives, path + "/" + name)) << name;
    }

    // cvs co -p of module/file at a revision or tag.
    run_result checkout(const std::string &file, const std::string &rev) const
    {
        return road_run(path, {"cvs", "-Q", "-d", path, "co", "-p", "-r" + rev, file});
    }
};

// The symbols entry of an archive: name -> number.
inline std::map<std::string, std::string> archive_symbols(const std::string &archive)
{
    std::map<std::string, std::string> symbols;
    std::size_t at = archive.find("\nsymbols");
    if (at == std::string::npos)
        return symbols;
    std::size_t end = archive.find(';', at);
    std::istringstream list(archive.substr(at + 8, end - at - 8));
    for (std::string entry; list >> entry;) {
        std::size_t colon = entry.find(':');
        symbols[entry.substr(0, colon)] = entry.substr(colon + 1);
    }
    return symbols;
}

// The git branch of an archive revision: master for the trunk, else the
// branch that the archive's symbol for it names; cvs-fast-export calls a
// vendor branch (1.1.N, N odd, whose symbol holds the plain number)
// import-NUMBER whatever its symbol.
inline std::string git_branch(const std::map<std::string, std::string> &symbols, const std::string &rev)
{
    if (std::count(rev.begin(), rev.end(), '.') == 1)
        return "master";
    std::string branch = rev.substr(0, rev.rfind('.'));
    std::string tag = branch_tag_number(branch);
    if (tag == branch)
        return "import-" + branch;
    for (const auto &[name, number] : symbols)
        if (number == tag)
            return name;
    return "(no symbol for " + branch + ")";
}

} // namespace git_road

#endif
