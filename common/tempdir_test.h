// Forwards the old names of the common tests' helpers to testing/; new
// tests include testing/scratch_dir.h and testing/scoped_env.h.
#ifndef COMMON_TEMPDIR_TEST_H
#define COMMON_TEMPDIR_TEST_H

#include "testing/scoped_env.h"
#include "testing/scratch_dir.h"

class TempDir : public rcs_testing::scratch_dir {
public:
    TempDir() : rcs_testing::scratch_dir("commontest") {}
};

using ScopedEnv = rcs_testing::scoped_env;
using ScopedCwd = rcs_testing::scoped_cwd;

#endif
