// An archive's dates moved by whole days, for a carrying whose importer
// cannot take the oldest ones; the rest of the text is left byte for byte.
#ifndef TOGIT_ARCHIVE_SHIFT_H
#define TOGIT_ARCHIVE_SHIFT_H

#include <cstdint>
#include <optional>
#include <string>

#include "togit/archive_outline.h"

// The instant of the archive's oldest revision; none when it has none or
// a date is no date.
std::optional<std::int64_t> oldest_instant(const archive_outline &outline);

// The text with every revision's date moved by days; false with a reason
// in err when a date is no date.
bool shift_dates(std::string &text, const archive_outline &outline, std::int64_t days, std::string &err);

// Whole days to add to every date so that the oldest instant lands at the
// first instant that the importer takes, a day to spare; 0 when it is
// there already.
std::int64_t days_past_epoch(std::int64_t oldest, std::int64_t epoch);

#endif
