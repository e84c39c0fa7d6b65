#include "common/inputlist.h"

#include "common/diag.h"
#include "host/file.h"
#include "host/link.h"
#include "host/path.h"
#include "host/trust.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCtrlZ = 0x1A;

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One line of a list file: its name, and whether the name runs past
// list_line_max characters (of such a line only so much is held).
struct list_line {
    std::string text;
    bool too_long = false;
};

// Reads one line, up to and including its line feed.  False at the end of
// the file.
bool read_line(std::FILE *in, list_line *line)
{
    line->text.clear();
    line->too_long = false;
    bool any = false;
    for (int c; (c = std::getc(in)) != EOF;) {
        any = true;
        if (line->text.size() <= list_line_max)
            line->text += static_cast<char>(c);
        else if (!blank(static_cast<char>(c)))
            line->too_long = true;
        if (c == '\n')
            break;
    }
    return any;
}

// The name on a line, or the empty text when the line gives none.
std::string line_name(list_line *line)
{
    const std::string &text = line->text;
    size_t b = 0, e = text.size();
    while (e > b && blank(text[e - 1]))
        --e;
    while (b < e && blank(text[b]))
        ++b;
    if (b == e || text[b] == kCtrlZ) {
        line->too_long = false;
        return "";
    }
    if (e - b > list_line_max)
        line->too_long = true;
    return text.substr(b, e - b);
}

// The open list is the run's standard input (-F/dev/stdin and the like),
// which the user gave the run.
bool is_standard_input(const struct stat &st)
{
    struct stat in;
    return host_fstat(STDIN_FILENO, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino;
}

void read_list_file(const std::string &list, std::vector<std::string> *names)
{
    // A pipe serves (-F/dev/stdin); a planted link does not.
    bool refused = false;
    int fd = host_open_following(list.c_str(), O_RDONLY, &refused);
    struct stat st;
    bool usable = fd >= 0 && host_fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    // A list names what is converted, so it is trusted as a local
    // configuration file is: another user could have made it first.
    const char *distrust = usable && !is_standard_input(st) ? host_distrust(st) : nullptr;
    bool readable = usable && !distrust;
    if (fd >= 0 && !readable)
        host_close(fd);
    std::FILE *in = readable ? host_fdopen(fd, "r") : nullptr;
    if (refused) {
        diag_error(0, "%s: %s", list.c_str(), host_link_refusal());
        return;
    }
    if (distrust) {
        diag_warning(0, "list file %s not read: %s", list.c_str(), distrust);
        return;
    }
    if (!in) {
        diag_warning(0, "File does not exist; ignoring input file %s", list.c_str());
        return;
    }
    list_line line;
    for (unsigned long number = 1; read_line(in, &line); ++number) {
        std::string name = line_name(&line);
        if (line.too_long)
            diag_error(0, "line %lu of list file %s is longer than %lu characters", number, list.c_str(),
                       static_cast<unsigned long>(list_line_max));
        else if (!name.empty())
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
