#include "sccs/sccs_settings.h"

#include "common/config.h"

sccs_settings sccs_configured_settings()
{
    sccs_settings settings;
    settings.strict_locks = config_value(OPT_STRICTLOCKS) != 0;
    settings.rcscompat = config_value(OPT_RCSCOMPAT) != 0;
    settings.read_only = config_value(OPT_WRITEPROTECT) != 0;
    return settings;
}
