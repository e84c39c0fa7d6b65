// Working out the weave's runs in one pass over the body index.
#include "sccs/sccs_weave.h"

#include <set>
#include <utility>

namespace {

using serial_run = std::pair<std::uint32_t, std::uint32_t>;

// Gathers (serial, run) pairs, in ascending run order, into lists by serial.
void gather(std::vector<serial_run> &pairs, std::size_t serials, serial_runs &out)
{
    // A counting sort: counts go one slot past their serial, so the running sum turns them into
    // start offsets. With 3 serials, the pairs (2,0), (1,1), (2,3) give start 0, 0, 1, 3 and runs
    // 1, 0, 3. Every serial must be below serials.
    out.start.assign(serials + 1, 0);
    for (const serial_run &p : pairs)
        ++out.start[p.first + 1];
    for (std::size_t s = 0; s < serials; ++s)
        out.start[s + 1] += out.start[s];
    out.runs.assign(pairs.size(), 0);
    // Write positions are a copy, so start keeps its offsets; filling in input order keeps each
    // list ascending.
    std::vector<std::uint32_t> next(out.start.begin(), out.start.end() - 1);
    for (const serial_run &p : pairs)
        out.runs[next[p.first]++] = p.second;
    pairs.clear();
    pairs.shrink_to_fit();
}

// The blocks open at the current point of the pass.
struct open_blocks {
    // Ordered sets, so that the newest insert is the last element and the deletes newer than a
    // serial are one range.
    std::set<unsigned> inserts;
    std::set<unsigned> deletes;
    std::vector<char> open; // by serial
};

bool open_block(open_blocks &blocks, const std::vector<char> &known, const body_item &item)
{
    unsigned s = item.value();
    // The size test must come first, as it guards both lookups; open has the same size as known.
    if (s >= known.size() || !known[s] || blocks.open[s])
        return false;
    blocks.open[s] = 1;
    (item.kind() == BODY_INSERT ? blocks.inserts : blocks.deletes).insert(s);
    return true;
}

bool close_block(open_blocks &blocks, unsigned s)
{
    if (s >= blocks.open.size() || !blocks.open[s])
        return false;
    blocks.open[s] = 0;
    // open[s] bars a second block of the same serial, so s is in exactly one of the two sets.
    if (!blocks.inserts.erase(s))
        blocks.deletes.erase(s);
    return true;
}

} // namespace

bool build_weave(const body_index &body, const std::vector<char> &known, sccs_weave &weave)
{
    weave = sccs_weave();
    open_blocks blocks;
    blocks.open.assign(known.size(), 0);
    std::vector<serial_run> inserted, deleted;
    const std::size_t delete_limit = kDeleteRunsAllowance + kDeleteRunsPerItem * body.items.size();
    for (const body_item &item : body.items) {
        switch (item.kind()) {
        case BODY_TEXT: {
            if (blocks.inserts.empty() && blocks.deletes.empty())
                return false;
            auto run = static_cast<std::uint32_t>(weave.lines.size());
            unsigned by = blocks.inserts.empty() ? 0 : *blocks.inserts.rbegin();
            weave.lines.push_back(item.value());
            weave.inserter.push_back(static_cast<std::uint16_t>(by));
            if (by != 0)
                inserted.emplace_back(by, run);
            // Deletes not newer than the inserter are left out: inside insert 2 with deletes 1, 3
            // and 4 open, only 3 and 4 list the run. Outside every insert, by is 0 and all open
            // deletes above 0 count.
            for (auto d = blocks.deletes.upper_bound(by); !weave.deep_deletes && d != blocks.deletes.end();
                 ++d)
                deleted.emplace_back(*d, run);
            // Once the limit is passed, the flag also stops the loop above, so the list stays
            // empty for the rest of the pass.
            if (deleted.size() > delete_limit) {
                weave.deep_deletes = true;
                deleted.clear();
            }
            break;
        }
        case BODY_INSERT:
        case BODY_DELETE:
            if (!open_block(blocks, known, item))
                return false;
            break;
        case BODY_END:
            if (!close_block(blocks, item.value()))
                return false;
            break;
        default:
            return false;
        }
    }
    // Blocks still open at the end of the body end there, as get reads it.
    gather(inserted, known.size(), weave.inserted);
    // After deep_deletes there are no pairs, but start is still filled, so begin and end give an
    // empty range for every serial.
    gather(deleted, known.size(), weave.deleted);
    return true;
}
