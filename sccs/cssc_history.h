// Forwards the old names of the CSSC history maker to
// sccs/testing/cssc_history.h; new tests include that.
#ifndef SCCS_CSSC_HISTORY_H
#define SCCS_CSSC_HISTORY_H

#include "sccs/test_tools.h"
#include "sccs/testing/cssc_history.h"

#endif
