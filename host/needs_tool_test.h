// Forwards to testing/needs_tool.h, where new tests include it from.
#ifndef HOST_NEEDS_TOOL_TEST_H
#define HOST_NEEDS_TOOL_TEST_H

#include "testing/needs_tool.h"

#endif
