/*
 * Finds the oldest date of an outline, works out the whole days that bring it past an epoch, and
 * rewrites the dates in the archive's text.
 */
#include "togit/archive_shift.h"

#include <algorithm>

#include "togit/archive_date.h"

std::optional<std::int64_t> oldest_instant(const archive_outline &outline)
{
    std::optional<std::int64_t> oldest;
    for (const outline_revision &rev : outline.revisions) {
        std::optional<std::int64_t> t = date_instant(rev.date);
        if (!t)
            return std::nullopt;
        oldest = oldest ? std::min(*oldest, *t) : *t;
    }
    return oldest;
}

// Offsets must ascend through the revisions and belong to this very text; afterwards the outline
// no longer fits it.
bool shift_dates(std::string &text, const archive_outline &outline, std::int64_t days, std::string &err)
{
    // From the end, so that a longer date (a year past 1999) moves none of
    // the offsets still to be used.
    for (auto rev = outline.revisions.rbegin(); rev != outline.revisions.rend(); ++rev) {
        std::optional<std::int64_t> t = date_instant(rev->date);
        if (!t) {
            err = "revision " + rev->number + " has no date";
            return false;
        }
        text.replace(rev->date_at, rev->date.size(), date_text(*t + days * kDaySeconds));
    }
    return true;
}

std::int64_t days_past_epoch(std::int64_t oldest, std::int64_t epoch)
{
    if (oldest >= epoch)
        return 0;
    // Rounds up and adds a day: one second short gives 2, leaving the oldest at least a full day
    // past epoch.
    return (epoch - oldest + kDaySeconds - 1) / kDaySeconds + 1;
}
