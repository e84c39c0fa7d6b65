// The settings of one birrow run, in one record: made by the driver from
// the configuration, then the options configured for birrow, then the
// command line, and passed down to every step that reads them.
#ifndef PVCS_PVCS_SETTINGS_H
#define PVCS_PVCS_SETTINGS_H

#include <cstdint>
#include <optional>
#include <string>

struct pvcs_settings {
    std::string diff_options = "-nH"; // "-nh" after option -h
    std::optional<std::string> diffpath; // text difference program; "diff" when none
    std::optional<std::string> diffbpath; // binary difference program; "diffb" when none
    bool century = true; // four-digit years in check-in dates
    bool rcscompat = false; // check-in dates in UTC, a symbol per branch
    std::optional<int64_t> text_limit; // bound of one archive's rebuilt texts together; a default when none
};

// The settings a run starts from when nothing is configured.
const pvcs_settings &pvcs_default_settings();

// The settings from the configuration record of the start-up.
pvcs_settings pvcs_configured_settings();

#endif
