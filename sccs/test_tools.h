// Forwards the old names of tolmach's test helpers to testing/ and
// sccs/testing/tolmach_tools.h; new tests include those.
#ifndef SCCS_TEST_TOOLS_H
#define SCCS_TEST_TOOLS_H

#include <string>

#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace tt {

using namespace rcs_testing;

struct scratch_dir : rcs_testing::scratch_dir {
    scratch_dir() : rcs_testing::scratch_dir("tolmach-test") {}
    std::string path = rcs_testing::scratch_dir::path();
};

// A command line for /bin/sh, run in dir.
inline run_result run(const std::string &dir, const std::string &command)
{
    return run_program({"/bin/sh", "-c", command}, in_dir(dir));
}

inline run_result run_tolmach(const std::string &dir, const std::string &args)
{
    return run(dir, "env -u RCSPATH -u RCSDIR -u RCSWORK ROOTDIR='" + dir + "/.noroot' " +
                        std::string(TOLMACH_PATH) + " " + args);
}

} // namespace tt

#endif
