#include "common/inputlist.h"

#include "common/diag.h"
#include "host/file.h"
#include "host/path.h"

#include <cstdio>

namespace {

constexpr int kCtrlZ = 0x1A;

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One piece: up to and including a line feed, at most list_piece_max
// characters.  False at the end of the file.
bool read_piece(std::FILE *in, std::string *piece)
{
    piece->clear();
    int c;
    while (piece->size() < list_piece_max && (c = std::getc(in)) != EOF) {
        *piece += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return !piece->empty();
}

// The name in a piece, or the empty text when the piece gives none.
std::string piece_name(const std::string &piece)
{
    size_t b = 0, e = piece.size();
    while (e > b && blank(piece[e - 1]))
        --e;
    while (b < e && blank(piece[b]))
        ++b;
    if (b == e || piece[b] == kCtrlZ)
        return "";
    return piece.substr(b, e - b);
}

void read_list_file(const std::string &list, std::vector<std::string> *names)
{
    std::FILE *in = host_fopen_read(list.c_str());
    if (!in) {
        diag_warning(0, "File does not exist; ignoring input file %s", list.c_str());
        return;
    }
    std::string piece;
    while (read_piece(in, &piece)) {
        std::string name = piece_name(piece);
        if (!name.empty())
            names->push_back(name);
    }
    std::fclose(in);
}

} // namespace

std::vector<std::string> build_input_list(const list_files &lists, int argc, char **argv)
{
    std::vector<std::string> names;
    for (const std::string &list : lists)
        read_list_file(list, &names);
    for (int i = 0; i < argc; ++i) {
        if (!argv[i])
            continue;
        host_path_fold(argv[i]);
        names.push_back(argv[i]);
    }
    return names;
}

void free_list_files(list_files &lists)
{
    lists.clear();
}
