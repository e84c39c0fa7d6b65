// Tests that compare with a real tool (the CSSC tools, GNU RCS, compress,
// the tools of the road to git) skip, naming the tool and the package that
// has it, when the tool is not installed, instead of failing on its absence:
//
//   NEEDS_TOOLS("co", "ci");                 // along PATH
//   NEEDS_TOOLS(CSSC_DIR "/get");            // a path
#ifndef TESTING_NEEDS_TOOL_H
#define TESTING_NEEDS_TOOL_H

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/process.h"

namespace needs_tool {

// A path names itself; a bare name is looked for along PATH, as the
// programs look for the ones they run.
inline bool installed(const std::string &tool)
{
    return !host_find_program(tool.c_str()).empty();
}

// Where a missing tool comes from, by its name.
inline std::string package_of(const std::string &tool)
{
    static const std::map<std::string, std::string> packages = {
        {"co", "rcs"},
        {"ci", "rcs"},
        {"rlog", "rcs"},
        {"rcs", "rcs"},
        {"compress", "ncompress"},
        {"gzip", "gzip"},
        {"cvs-fast-export", "cvs-fast-export"},
        {"cvs", "cvs"},
        {"git", "git"},
        {"admin", "cssc; or configure with -DCSSC_DIR=DIR"},
        {"get", "cssc; or configure with -DCSSC_DIR=DIR"},
        {"delta", "cssc; or configure with -DCSSC_DIR=DIR"},
        {"prs", "cssc; or configure with -DCSSC_DIR=DIR"},
    };
    std::string name = tool.substr(tool.rfind('/') + 1);
    auto it = packages.find(name);
    return it == packages.end() ? "" : " (Debian package " + it->second + ")";
}

// The reason to skip, or nothing when every tool is there.
inline std::string missing(std::initializer_list<std::string> tools)
{
    for (const std::string &tool : tools)
        if (!installed(tool))
            return "needs " + tool + ", which is not installed" + package_of(tool);
    return "";
}

} // namespace needs_tool

#define NEEDS_TOOLS(...)                                                                                     \
    do {                                                                                                     \
        if (std::string needs_tools_why = needs_tool::missing({__VA_ARGS__}); !needs_tools_why.empty())      \
            GTEST_SKIP() << needs_tools_why;                                                                 \
    } while (0)

#endif
