#include "common/inputlist.h"

#include "common/diag.h"
#include "host/file.h"
#include "host/link.h"
#include "host/path.h"
#include "host/trust.h"

#include <cstdio>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCtrlZ = 0x1A;

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A name of a list file, and whether it runs past kListLineMax
// characters (of such a name only so much is held).
struct list_name {
    std::string text;
    bool too_long = false;
};

void add_char(list_name *name, char c)
{
    if (name->text.size() < kListLineMax)
        name->text += c;
    else
        name->too_long = true;
}

// The name on a line, or the empty text when the line gives none: blanks
// around it are removed, and a line that begins with 1Ah gives none.
list_name line_name(std::string_view line)
{
    size_t b = 0, e = line.size();
    while (e > b && blank(line[e - 1]))
        --e;
    while (b < e && blank(line[b]))
        ++b;
    list_name name;
    if (b == e || line[b] == kCtrlZ)
        return name;
    for (char c : line.substr(b, e - b))
        add_char(&name, c);
    return name;
}

// The names of a list, in order; a name too long is reported (an error)
// and given up.
class name_sink {
public:
    name_sink(const std::string &list, bool separated, std::vector<std::string> *names)
        : list_(list), unit_(separated ? "name" : "line"), names_(names)
    {
    }
    void add(const list_name &name)
    {
        ++number_;
        if (name.too_long)
            diag_error(0, "%s %lu of list file %s is longer than %lu characters", unit_, number_,
                       list_.c_str(), static_cast<unsigned long>(kListLineMax));
        else if (!name.text.empty())
            names_->push_back(host_name_as_given(name.text));
    }

private:
    const std::string &list_;
    const char *unit_;
    std::vector<std::string> *names_;
    unsigned long number_ = 0;
};

// A list is one name per line, unless it holds a NUL byte: then it is a
// list of names each ended by a NUL (as find -print0 writes them), taken
// exactly as written, line feeds and blanks included, so that no name can
// split into two.  What comes before the first NUL (or the whole list
// when there is none) is held until the form is known.
void read_names(std::FILE *in, const std::string &list, std::vector<std::string> *names)
{
    std::string head;
    int c;
    while ((c = std::getc(in)) != EOF && c != '\0')
        head += static_cast<char>(c);
    if (c == EOF) {
        name_sink sink(list, false, names);
        std::string_view rest = head;
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            sink.add(line_name(rest.substr(0, end)));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        return;
    }
    name_sink sink(list, true, names);
    list_name name;
    for (char h : head)
        add_char(&name, h);
    sink.add(name);
    name = list_name();
    bool pending = false;
    while ((c = std::getc(in)) != EOF) {
        if (c != '\0') {
            add_char(&name, static_cast<char>(c));
            pending = true;
            continue;
        }
        sink.add(name);
        name = list_name();
        pending = false;
    }
    if (pending)
        sink.add(name);
}

// The open list is the run's standard input (-F/dev/stdin and the like),
// which the user gave the run.
bool is_standard_input(const struct stat &st)
{
    struct stat in;
    return host_fstat(STDIN_FILENO, &in) == 0 && host_same_file(in, st);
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
    read_names(in, list, names);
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
        host_take_as_given(argv[i]);
        names.push_back(argv[i]);
    }
    return names;
}

void free_list_files(list_files &lists)
{
    lists.clear();
}
