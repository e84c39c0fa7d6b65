// Local times of the histories turned into the same instants in UTC, for
// archives that tools keeping their dates in UTC read (the rcscompat
// setting).  The local time is the platform's time-zone set-up from TZ.
//
// Local times that a clock change makes ambiguous or impossible are read
// with the offset from UTC in force before the change:
// - a time in the hour that is repeated when the clock goes back is its
//   first occurrence (still on summer time);
// - a time in the gap skipped when the clock goes forward is read as if
//   the clock had not been put forward yet, so it lands just after the
//   change (02:30 on the day clocks jump from 02:00 to 03:00 is the
//   instant shown afterwards as 03:30).
// Both keep the converted times in the order the local texts had.
#ifndef COMMON_UTCDATE_H
#define COMMON_UTCDATE_H

#include "format/dates.h"

// Converts a local date and time (year with all its digits) to UTC.
// Returns false, leaving utc alone, when a field is out of its range (month
// 1-12, a day the month has, hour 0-23, minute and second 0-59, year 1 to
// 9999) or the platform cannot give the zone's offset for that time.
bool utc_from_local(const rcs_date &local, rcs_date &utc);

#endif
