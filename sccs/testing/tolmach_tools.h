// Helpers of tolmach's tests: SCCS texts written with ^A, running tolmach,
// in-memory conversion, and the delta nodes of an archive in tolmach's
// layout, with the depth-first copy of them for readers that need it.
#ifndef SCCS_TESTING_TOLMACH_TOOLS_H
#define SCCS_TESTING_TOLMACH_TOOLS_H

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/needs_tool.h"

#include "common/diag.h"
#include "testing/captured_stream.h"
#include "sccs/sccs_emit.h"
#include "sccs/sccs_header.h"
#include "sccs/sccs_history.h"
#include "sccs/sccs_convert.h"
#include "sccs/sccs_map.h"
#include "testing/archive_check.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace rcs_testing {

// SCCS text written with ^A for the control byte.
inline std::string sccs_text(std::string text)
{
    for (std::size_t at; (at = text.find("^A")) != std::string::npos;)
        text.replace(at, 2, 1, '\001');
    return text;
}

// The text with its h line made to hold the sum of the bytes after it, as
// the SCCS tools write it.
inline std::string with_checksum(std::string text)
{
    std::size_t body = text.find('\n') + 1;
    unsigned long sum = 0;
    for (std::size_t i = body; i < text.size(); ++i)
        sum += static_cast<unsigned char>(text[i]);
    char h[16];
    std::snprintf(h, sizeof h, "\001h%05lu\n", sum & 0xffff);
    return h + text.substr(body);
}

// tolmach run in dir with no configuration files (ROOTDIR names a
// directory that is not there) and none of the variables that move archives.
inline run_result run_tolmach(const std::string &dir, const std::vector<std::string> &args,
                              int timeout_seconds = run_options {}.timeout_seconds)
{
    std::vector<std::string> argv = {TOLMACH_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    run_options o;
    o.dir = dir;
    o.timeout_seconds = timeout_seconds;
    o.env = environment_without({"RCSPATH", "RCSDIR", "RCSWORK", "ROOTDIR"}, {"ROOTDIR=" + dir + "/.noroot"});
    return run_program(argv, o);
}

inline std::string cssc(const std::string &tool)
{
    return std::string(CSSC_DIR) + "/" + tool;
}

// The tests that make SCCS files with the CSSC tools and read the archives
// with the RCS tools.
#define NEEDS_CSSC_AND_RCS()                                                                                 \
    NEEDS_TOOLS(rcs_testing::cssc("admin"), rcs_testing::cssc("delta"), rcs_testing::cssc("get"), "co",      \
                "rlog")

// Converts an SCCS text in memory, as the driver does after opening the
// files.  Returns the archive text; err receives standard error.
struct memory_result {
    bool ok = false;
    std::string archive;
    std::string err;
};

inline memory_result convert_memory(const std::string &sccs, const std::string &leader = " * ",
                                    bool strict = false, bool verbose = false)
{
    diag_set_program("tolmach");
    memory_result r;
    std::string input = sccs;
    std::FILE *in = fmemopen(input.data(), input.size(), "r");
    char *buf = nullptr;
    std::size_t len = 0;
    std::FILE *out = open_memstream(&buf, &len);
    sccs_context ctx;
    ctx.input_name = "s.test";
    ctx.output_path = "rcs/test";
    ctx.in.file = in;
    ctx.out = out;
    ctx.comment_leader = leader;
    ctx.settings.strict_locks = strict;
    ctx.settings.verbose = verbose;
    rcs_testing::captured_stream capture(diag_set_stream);
    r.ok = sccs_convert(ctx);
    r.err = capture.take();
    std::fclose(out);
    std::fclose(in);
    r.archive.assign(buf, len);
    std::free(buf);
    return r;
}

// The delta nodes of an archive in tolmach's layout.
struct archive_node {
    std::string text; // the node as written
    std::string rev;
    std::vector<std::string> branches;
    std::string next;
};

struct split_archive {
    std::string admin; // up to the first node
    std::vector<archive_node> nodes;
    std::string rest; // from the description on
};

inline split_archive split_nodes(const std::string &archive)
{
    split_archive s;
    std::size_t desc = archive.find("\n\ndesc\n");
    if (desc == std::string::npos) {
        s.admin = archive;
        return s;
    }
    std::size_t first = archive.find("\n\n\n");
    std::size_t begin = first == std::string::npos || first > desc ? desc : first + 2;
    s.admin = archive.substr(0, begin);
    s.rest = archive.substr(desc);
    std::string nodes = archive.substr(begin, desc - begin);
    std::regex node_re("\n([0-9.]+)\ndate     [^\n]*\nbranches ([^;\n]*);\nnext     ([^;\n]*);\n");
    for (std::sregex_iterator it(nodes.begin(), nodes.end(), node_re), end; it != end; ++it) {
        archive_node n;
        n.text = it->str(0);
        n.rev = (*it)[1];
        std::istringstream list((*it)[2].str());
        for (std::string b; list >> b;)
            n.branches.push_back(b);
        n.next = (*it)[3];
        s.nodes.push_back(n);
    }
    return s;
}

inline bool has_sub_branches(const split_archive &s)
{
    for (const archive_node &n : s.nodes)
        if (std::count(n.rev.begin(), n.rev.end(), '.') >= 3 && !n.branches.empty())
            return true;
    return false;
}

// The same archive with its nodes depth first: a revision, the rest of
// its branch, then its sub-branches.
inline std::string depth_first_copy(const std::string &archive)
{
    split_archive s = split_nodes(archive);
    std::map<std::string, const archive_node *> by_rev;
    for (const archive_node &n : s.nodes)
        by_rev[n.rev] = &n;
    std::string out = s.admin;
    std::function<void(const std::string &)> put = [&](const std::string &rev) {
        auto it = by_rev.find(rev);
        if (it == by_rev.end())
            return;
        out += it->second->text;
        if (!it->second->next.empty())
            put(it->second->next);
        for (const std::string &b : it->second->branches)
            put(b);
    };
    if (!s.nodes.empty())
        put(s.nodes.front().rev);
    return out + s.rest;
}

// The SIDs of the delta table of an SCCS file, in table order, each once
// (a repeated entry is one delta).
inline std::vector<std::string> sccs_sids(const std::string &sccs)
{
    std::vector<std::string> sids;
    std::regex d_re("\001d [A-QS-Z] ([0-9.]+) "); // not the removed ones
    for (std::sregex_iterator it(sccs.begin(), sccs.end(), d_re), end; it != end; ++it)
        if (std::find(sids.begin(), sids.end(), (*it)[1].str()) == sids.end())
            sids.push_back((*it)[1]);
    return sids;
}

// SID -> archive number from tolmach's verbose output (identity when the
// numbers were preserved).
inline std::map<std::string, std::string> revision_map(const std::string &err,
                                                       const std::vector<std::string> &sids)
{
    std::map<std::string, std::string> map;
    if (err.find("SCCS revision numbers preserved in RCS file\n") != std::string::npos) {
        for (const std::string &sid : sids)
            map[sid] = sid;
        return map;
    }
    std::regex re("SCCS revision ([0-9.]+) becomes RCS revision ([0-9.]+)\n");
    for (std::sregex_iterator it(err.begin(), err.end(), re), end; it != end; ++it)
        map[(*it)[1]] = (*it)[2];
    return map;
}

// For every delta of the SCCS file sfile (in dir), co of the archive's
// revision gives what get gives.  tolmach_err is tolmach's verbose output,
// which tells the archive numbers.  With as_written the RCS tools read the
// archive exactly as tolmach wrote it.
inline void expect_same_revisions(const scratch_dir &dir, const std::string &sfile,
                                  const std::string &archive, const std::string &tolmach_err,
                                  bool as_written = false)
{
    ASSERT_FALSE(archive.empty());
    // The archive as written rebuilds every revision by the archive
    // library's parser and strict scripts.
    parsed_archive parsed;
    std::map<std::string, std::string> rebuilt;
    std::string fault;
    EXPECT_TRUE(parse_archive(archive, parsed, &fault) && rebuild_all(parsed, rebuilt, &fault)) << fault;
    // Readers of the archive format that cannot take nested branches in
    // this node order get a depth-first copy; the archive is kept as is.
    split_archive parts = split_nodes(archive);
    std::string readable = has_sub_branches(parts) && !as_written ? depth_first_copy(archive) : archive;
    std::string copy = dir / (sfile + ",v");
    write_file(copy, readable);

    std::vector<std::string> sids = sccs_sids(read_file(dir / sfile));
    std::map<std::string, std::string> revs = revision_map(tolmach_err, sids);
    EXPECT_EQ(revs.size(), sids.size()) << tolmach_err;
    EXPECT_EQ(parts.nodes.size(), sids.size());
    for (const std::string &sid : sids) {
        run_result g = run_program({cssc("get"), "-k", "-p", "-s", "-r" + sid, sfile}, in_dir(dir.path()));
        run_result c = run_program({"co", "-q", "-ko", "-p" + revs[sid], copy});
        EXPECT_EQ(g.status, 0) << g.err;
        EXPECT_EQ(c.status, 0) << sid << " -> " << revs[sid] << ": " << c.err;
        EXPECT_EQ(c.out, g.out) << "SCCS " << sid << " as archive revision " << revs[sid];
        EXPECT_EQ(rebuilt[revs[sid]], g.out)
            << "SCCS " << sid << " rebuilt as archive revision " << revs[sid];
    }
    std::remove(copy.c_str());
}

} // namespace rcs_testing

#endif
