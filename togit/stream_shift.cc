/*
 * Each line is handled by its prefix: a data header takes its whole block with it, an identity
 * line goes through shift_identity, and other lines are copied. The read position of in is the
 * parser's main state, so a block must be consumed exactly before the loop takes the next line as
 * a command. Output is written along the way, so after a failure out already holds what came
 * before it.
 */
#include "togit/stream_shift.h"

#include <array>
#include <charconv>
#include <string_view>

namespace {

constexpr std::size_t kCopyChunk = 1 << 16;

// Returns false so that a caller can set err and give up in one return statement.
bool fail(std::string &err, const std::string &why, long long line)
{
    err = "line " + std::to_string(line) + ": " + why;
    return false;
}

bool starts_with(const std::string &s, std::string_view prefix)
{
    // compare clamps the length to the end of s, so a line shorter than the prefix simply differs.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Copies count bytes as they are.
bool copy_bytes(std::istream &in, std::ostream &out, std::uint64_t count)
{
    std::array<char, kCopyChunk> buf;
    while (count > 0) {
        // A count of 100000 is copied as 65536 and then 34464 bytes; a count of 0 reads nothing
        // and succeeds.
        std::size_t want = count < buf.size() ? static_cast<std::size_t>(count) : buf.size();
        in.read(buf.data(), static_cast<std::streamsize>(want));
        std::size_t got = static_cast<std::size_t>(in.gcount());
        out.write(buf.data(), static_cast<std::streamsize>(got));
        // Input that ends early is noticed only after the bytes it did give have been written.
        if (got != want)
            return false;
        count -= got;
    }
    return true;
}

// "author|committer|tagger NAME <EMAIL> TIME ZONE": the time moved.
bool shift_identity(std::string &line, std::int64_t seconds, std::string &why)
{
    // The last '>' counts, so one inside the name does no harm.
    std::size_t email_end = line.rfind('>');
    std::size_t time_at =
        email_end == std::string::npos ? email_end : line.find_first_not_of(' ', email_end + 1);
    std::size_t time_end = time_at == std::string::npos ? time_at : line.find(' ', time_at);
    if (time_end == std::string::npos) {
        why = "an identity without a time";
        return false;
    }
    // Seconds since 1970, never fewer: git holds no earlier time.
    std::int64_t time = 0;
    auto [end, ec] = std::from_chars(line.data() + time_at, line.data() + time_end, time);
    // The whole field must be digits: from_chars would stop at the x of "12x" and would accept a
    // minus sign.
    if (ec != std::errc() || end != line.data() + time_end || line[time_at] == '-') {
        why = "a time that is no number";
        return false;
    }
    if (time + seconds < 0) {
        why = "a time before 1970, which git cannot hold";
        return false;
    }
    // Only the digits are replaced, and their number may change: 1000000 moved by -900000 becomes
    // 100000, with the zone after it untouched.
    line.replace(time_at, time_end - time_at, std::to_string(time + seconds));
    return true;
}

} // namespace

bool shift_stream(std::istream &in, std::ostream &out, std::int64_t seconds, std::string &err)
{
    long long number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // getline drops the newline; reaching the end of input here means the last line had none,
        // so none is added.
        bool ended = !in.eof();
        // This must be tested before "data ", which also matches such a line and would refuse
        // "<<END" as a count.
        if (starts_with(line, "data <<")) {
            // Delimited data: lines up to the delimiter's own line.
            std::string delimiter = line.substr(7);
            out << line << '\n';
            for (std::string text;;) {
                if (!std::getline(in, text))
                    return fail(err, "data without its delimiter", number);
                ++number;
                out << text << '\n';
                if (text == delimiter)
                    break;
            }
            continue;
        }
        if (starts_with(line, "data ")) {
            std::uint64_t count = 0;
            auto [end, ec] = std::from_chars(line.data() + 5, line.data() + line.size(), count);
            if (ec != std::errc() || end != line.data() + line.size())
                return fail(err, "a data count that is no number", number);
            out << line << '\n';
            if (!copy_bytes(in, out, count))
                return fail(err, "data cut short", number);
            continue;
        }
        std::string why;
        if ((starts_with(line, "author ") || starts_with(line, "committer ") ||
             starts_with(line, "tagger ")) &&
            !shift_identity(line, seconds, why))
            return fail(err, why, number);
        out << line;
        if (ended)
            out << '\n';
    }
    // The loop ends both at the end of input and on a failed read; only bad() tells the second.
    if (in.bad())
        return fail(err, "read error", number);
    // Buffered bytes may fail only when flushed, so this comes before the check of out.
    out.flush();
    if (!out)
        return fail(err, "write error", number);
    return true;
}
