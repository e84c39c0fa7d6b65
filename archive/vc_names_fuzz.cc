// Fuzz target of the name mapping: the input is up to four lines, an
// archive pattern, a name, a root and a current directory.  Every
// direction of the mapping runs on them; with the default pattern a
// working name of plain pieces must map forward and back to itself.
#include "archive/vc_config.h"
#include "archive/vc_names.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const uint8_t *data, size_t size)
{
    std::vector<std::string> out(4);
    std::size_t k = 0;
    for (size_t i = 0; i < size && k < out.size(); ++i) {
        if (data[i] == '\n')
            ++k;
        else
            out[k] += char(data[i]);
    }
    return out;
}

// A name of plain pieces: no empty piece, no "." or "..", no colon.
bool plain_pieces(const std::string &name)
{
    if (name.empty() || name.back() == '/' || name.find_first_of(":\\") != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        std::string piece = name.substr(start, end == std::string::npos ? end : end - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> in = lines_of(data, size);
    vc_instance inst;
    inst.cwd = in[3].empty() || in[3][0] != '/' ? "/fuzz/cwd" : in[3];
    config_set_defaults(inst);

    std::string out = vc_make_absolute(inst, in[1]);
    vc_expand_pattern(in[0], out, in[2]);
    vc_match_pattern(in[1], in[0], in[2], &out);

    config_set(inst, "rcspath", in[0].c_str(), 0);
    config_set(inst, "rcswork", in[2].c_str(), 0);
    std::vector<std::string> candidates;
    vc_forward_candidates(inst, in[1], &candidates);
    for (const std::string &c : candidates)
        vc_reverse_map(inst, c, &out);
    vc_reverse_map(inst, in[1], &out);

    std::string name = in[1];
    if (plain_pieces(name)) {
        vc_instance plain;
        plain.cwd = "/fuzz/cwd";
        std::string working = "/" + name, back;
        std::vector<std::string> forward;
        if (vc_forward_candidates(plain, working, &forward) != 0 || forward.size() != 1 ||
            vc_reverse_map(plain, forward[0], &back) != 0 || back != working)
            __builtin_trap();
    }
    return 0;
}
