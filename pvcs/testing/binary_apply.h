// Forwards the old name of the archive checker to testing/archive_check.h
// (the archive library's parser underneath); new tests include that.
#ifndef PVCS_TESTING_BINARY_APPLY_H
#define PVCS_TESTING_BINARY_APPLY_H

#include "testing/archive_check.h"

namespace rcs_testing {

using archive = parsed_archive;

} // namespace rcs_testing

#endif
