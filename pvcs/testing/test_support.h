// Forwards the old names of birrow's test helpers to testing/; new tests
// include testing/files.h, testing/run.h and testing/scratch_dir.h.
#ifndef PVCS_TESTING_TEST_SUPPORT_H
#define PVCS_TESTING_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace pvcs_testing {

using rcs_testing::file_exists;
using rcs_testing::list_dir;
using rcs_testing::read_file;
using rcs_testing::run_result;
using rcs_testing::write_script;

struct temp_dir : rcs_testing::scratch_dir {
    temp_dir() : rcs_testing::scratch_dir("birrow-test") {}
    std::string path = rcs_testing::scratch_dir::path();
};

inline run_result run_program(const std::vector<std::string> &argv, const std::string &dir,
                              const std::vector<std::string> &env)
{
    rcs_testing::run_options o;
    o.dir = dir;
    o.env = env;
    return rcs_testing::run_program(argv, o);
}

} // namespace pvcs_testing

#endif
