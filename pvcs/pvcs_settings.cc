/*
 * Supplies a run's starting settings, either one shared record of defaults or a fresh copy that
 * takes over configured values; empty paths and a limit not above zero leave the defaults in
 * place.
 */
#include "pvcs/pvcs_settings.h"

#include "common/config.h"

const pvcs_settings &pvcs_default_settings()
{
    static const pvcs_settings defaults;
    return defaults;
}

pvcs_settings pvcs_configured_settings()
{
    pvcs_settings settings;
    if (!rcs_config)
        return settings;
    if (!rcs_config->diff_path.empty())
        settings.diffpath = rcs_config->diff_path;
    if (!rcs_config->diffb_path.empty())
        settings.diffbpath = rcs_config->diffb_path;
    settings.century = rcs_config->option_value[kOptCentury] != 0;
    settings.rcscompat = rcs_config->option_value[kOptRcscompat] != 0;
    if (rcs_config->pvcs_text_limit > 0)
        settings.text_limit = rcs_config->pvcs_text_limit;
    return settings;
}
