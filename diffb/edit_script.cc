/*
 * Turns hunks into script text and weighs what that text costs. digits and command_size predict
 * the length of a command line without building it, so hunk_cost has to agree with append_hunk
 * byte for byte. merge_hunks decides by those costs, and write_script uses append_hunk for small
 * hunks but sends large added runs straight from b to the stream.
 */
#include "diffb/edit_script.h"

#include <cinttypes>

namespace {

std::size_t digits(std::size_t v)
{
    std::size_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// "x<n> <k>\n"
std::size_t command_size(std::size_t n, std::size_t k)
{
    // The 3 is the letter, the space and the line feed: "d12 3\n" takes 3 + 2 + 1 = 6 bytes.
    return 3 + digits(n) + digits(k);
}

bool needs_final_newline(const diff_hunk &h, byte_view b)
{
    // Needs b_len > 0, which the callers check first.
    return b[h.b_pos + h.b_len - 1] != '\n';
}

// The command line of a delete or add, as in "d12 3\n".
std::string command(char op, std::size_t n, std::size_t k)
{
    char line[48];
    int len = std::snprintf(line, sizeof line, "%c%" PRIuMAX " %" PRIuMAX "\n", op,
                            static_cast<std::uintmax_t>(n), static_cast<std::uintmax_t>(k));
    return std::string(line, static_cast<std::size_t>(len));
}

} // namespace

std::size_t hunk_cost(const diff_hunk &h, byte_view b)
{
    std::size_t cost = 0;
    if (h.a_len > 0)
        cost += command_size(h.a_pos + 1, h.a_len);
    if (h.b_len > 0)
        cost += command_size(h.a_pos + h.a_len, h.b_len) + h.b_len + needs_final_newline(h, b);
    return cost;
}

std::vector<diff_hunk> merge_hunks(const std::vector<diff_hunk> &hunks, byte_view b)
{
    std::vector<diff_hunk> out;
    for (const diff_hunk &h : hunks) {
        if (!out.empty()) {
            diff_hunk &last = out.back();
            // Hunks must ascend without overlap, or this subtraction wraps; the same count lies
            // between them in FILE2.
            std::size_t common = h.a_pos - (last.a_pos + last.a_len);
            diff_hunk joined {last.a_pos, last.a_len + common + h.a_len, last.b_pos,
                              last.b_len + common + h.b_len};
            // With b = "XaYbZ", {0,1,0,1} and {2,1,2,1} cost 12 each, while the joined {0,3,0,3}
            // costs 5 + 5 + 3 + 1 = 14.
            if (hunk_cost(joined, b) <= hunk_cost(last, b) + hunk_cost(h, b)) {
                last = joined;
                continue;
            }
        }
        out.push_back(h);
    }
    return out;
}

void append_hunk(std::string &out, const diff_hunk &h, byte_view b)
{
    if (h.a_len > 0)
        out += command('d', h.a_pos + 1, h.a_len);
    if (h.b_len > 0) {
        out += command('a', h.a_pos + h.a_len, h.b_len);
        out.append(reinterpret_cast<const char *>(b.data() + h.b_pos), h.b_len);
        if (needs_final_newline(h, b))
            out += '\n';
    }
}

bool write_script(std::FILE *out, const std::vector<diff_hunk> &hunks, byte_view b)
{
    // Commands collect in a buffer; large added runs go out directly.
    constexpr std::size_t kFlushAt = 1 << 16;
    std::string buf;
    auto flush = [&]() {
        bool ok = buf.empty() || std::fwrite(buf.data(), 1, buf.size(), out) == buf.size();
        buf.clear();
        return ok;
    };
    for (const diff_hunk &h : hunks) {
        if (h.b_len < kFlushAt) {
            append_hunk(buf, h, b);
        } else {
            if (h.a_len > 0)
                buf += command('d', h.a_pos + 1, h.a_len);
            buf += command('a', h.a_pos + h.a_len, h.b_len);
            // Buffered commands must reach the stream before the bytes they introduce.
            if (!flush() || std::fwrite(b.data() + h.b_pos, 1, h.b_len, out) != h.b_len)
                return false;
            if (needs_final_newline(h, b))
                buf += '\n';
        }
        if (buf.size() >= kFlushAt && !flush())
            return false;
    }
    // Without fflush, an error held back by stdio buffering would be missed in the result.
    return flush() && std::fflush(out) == 0;
}
