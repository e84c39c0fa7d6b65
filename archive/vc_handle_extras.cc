#include "archive/vc_handle_extras.h"

// No module attaches data to a handle yet, so there is nothing to release.
void vc_release_handle_extras(int /*handle*/) {}
