// Forwards the old names of the VC library's test fixtures to testing/ and
// archive/testing/vc_fixtures.h; new tests include those.
#ifndef ARCHIVE_VC_TEST_FIXTURES_H
#define ARCHIVE_VC_TEST_FIXTURES_H

#include "archive/testing/vc_fixtures.h"
#include "codec/magic.h"

#include <string>

namespace vcfix {

using namespace rcs_testing;

constexpr const char *kMarker = kEncryptMarker;

inline bool exists(const std::string &path) { return file_exists(path); }
inline unsigned mode_of(const std::string &path) { return file_mode(path); }

class ScratchDir : public rcs_testing::scratch_dir {
public:
    ScratchDir() : rcs_testing::scratch_dir("vcfix") {}
};

// A command line for /bin/sh; its exit status.
inline int run(const std::string &command) { return run_program({"/bin/sh", "-c", command}).status; }

} // namespace vcfix

#endif
