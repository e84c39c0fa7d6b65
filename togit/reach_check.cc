/*
 * Matches expected revisions against what git holds, with the reached records indexed by full key
 * or, for the "* BRANCH" ones, by branch. The key alone decides whether an expected record is
 * missing. One that is found must then have a stamp of its author near its time, among the key's
 * stamps or else the branch's. Faults keep the order of the expected records.
 */
#include "togit/reach_check.h"

#include <charconv>
#include <unordered_map>

namespace {

struct stamp {
    std::string author;
    std::int64_t time = 0;
};

// Splits a record; false when it has not its three parts.
bool split(const std::string &record, stamp &s, std::string &key)
{
    std::size_t a = record.find('\1');
    std::size_t t = a == std::string::npos ? a : record.find('\1', a + 1);
    if (t == std::string::npos)
        return false;
    s.author = record.substr(0, a);
    auto [end, ec] = std::from_chars(record.data() + a + 1, record.data() + t, s.time);
    // The number must fill its field: 12x stops short of t, and an empty field is an error.
    if (ec != std::errc() || end != record.data() + t)
        return false;
    key = record.substr(t + 1);
    return true;
}

} // namespace

std::vector<reach_fault> check_reached(const std::vector<std::string> &expected,
                                       const std::vector<std::string> &reached, std::int64_t window)
{
    // Several commits can write one blob at one path, so a key keeps all its stamps.
    std::unordered_multimap<std::string, stamp> by_key, by_branch;
    by_key.reserve(reached.size());
    for (const std::string &record : reached) {
        stamp s;
        std::string key;
        if (!split(record, s, key))
            continue;
        if (key.compare(0, 2, "* ") == 0)
            by_branch.emplace(key.substr(2), std::move(s));
        else
            by_key.emplace(std::move(key), std::move(s));
    }
    auto near = [window](const stamp &want, const auto &range) {
        for (auto it = range.first; it != range.second; ++it) {
            std::int64_t d = it->second.time - want.time;
            if (it->second.author == want.author && d <= window && -d <= window)
                return true;
        }
        return false;
    };
    std::vector<reach_fault> faults;
    for (const std::string &record : expected) {
        stamp want;
        std::string key;
        if (!split(record, want, key)) {
            // A malformed reached record is skipped, but a malformed expected one is a fault, so
            // that no revision goes unchecked in silence.
            faults.push_back({true, record});
            continue;
        }
        auto [first, last] = by_key.equal_range(key);
        if (first == last) {
            faults.push_back({true, key});
            continue;
        }
        // Only the first two spaces part the key, so a path may hold spaces.
        std::size_t blob_end = key.find(' '), branch_end = key.find(' ', blob_end + 1);
        std::string branch = key.substr(blob_end + 1, branch_end - blob_end - 1);
        if (!near(want, std::make_pair(first, last)) && !near(want, by_branch.equal_range(branch)))
            faults.push_back({false, key});
    }
    return faults;
}
