// Fuzz target of rcsconv-git's byte-exact steps: the outline of an
// archive and its dates moved by whole days, and the time shift of a
// fast-import stream.  A move there and back and there again must give
// what the first move gave (the first may write a date or a time in the
// converters' own form); the input is both an archive and a stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "togit/archive_outline.h"
#include "togit/archive_shift.h"
#include "togit/stream_shift.h"

namespace {

constexpr std::int64_t kDays = 733;

std::optional<std::string> archive_moved(const std::string &text, std::int64_t days)
{
    archive_outline outline;
    std::string err, moved = text;
    std::optional<std::int64_t> oldest;
    // As rcsconv-git moves them: archives whose dates are from 1970 on, forward.
    if (!read_outline(moved, outline, err) || !(oldest = oldest_instant(outline)) ||
        (days > 0 && *oldest < 0) || !shift_dates(moved, outline, days, err))
        return std::nullopt;
    return moved;
}

std::optional<std::string> stream_moved(const std::string &text, std::int64_t seconds)
{
    std::istringstream in(text);
    std::ostringstream out;
    std::string err;
    if (!shift_stream(in, out, seconds, err))
        return std::nullopt;
    return out.str();
}

template <typename Move> void there_and_back(const std::string &input, std::int64_t amount, Move move)
{
    std::optional<std::string> there = move(input, amount);
    if (!there)
        return;
    std::optional<std::string> back = move(*there, -amount);
    std::optional<std::string> again = back ? move(*back, amount) : std::nullopt;
    if (!again || *again != *there)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    there_and_back(input, kDays, archive_moved);
    there_and_back(input, kDays * 86400, stream_moved);
    return 0;
}
