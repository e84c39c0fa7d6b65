/*
 * Reads three configuration values as booleans, nonzero meaning true, and leaves verbose at its
 * default, false.
 */
#include "sccs/sccs_settings.h"

#include "common/config.h"

sccs_settings sccs_configured_settings()
{
    sccs_settings settings;
    settings.strict_locks = config_value(kOptStrictlocks) != 0;
    settings.rcscompat = config_value(kOptRcscompat) != 0;
    settings.read_only = config_value(kOptWriteprotect) != 0;
    return settings;
}
