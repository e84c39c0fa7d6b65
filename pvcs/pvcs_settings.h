// Program-wide settings of the PVCS converter, set by the driver from the
// configuration and the command line and read by the writing steps.
#ifndef PVCS_PVCS_SETTINGS_H
#define PVCS_PVCS_SETTINGS_H

#include <optional>
#include <string>

struct pvcs_settings {
  std::string diff_options = "-nH";     // "-nh" after option -h
  std::optional<std::string> diffpath;  // text difference program; "diff" when none
  std::optional<std::string> diffbpath; // binary difference program; "diffb" when none
  bool century = true;                  // four-digit years in check-in dates
  bool rcscompat = false;               // check-in dates in UTC
};

pvcs_settings &pvcs_config();

#endif
