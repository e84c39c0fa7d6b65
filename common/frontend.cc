#include "common/frontend.h"

#include "common/cleanup.h"
#include "common/config.h"
#include "common/diag.h"
#include "common/dirinput.h"
#include "common/inputlist.h"
#include "common/options.h"
#include "host/printable.h"
#include "host/program_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One option as read: its letter (0 for a long option, which is none of
// the converters'), its value for a letter that takes one, and how it was
// written, for the message that refuses it.
struct given_option {
    char letter = 0;
    char *value = nullptr;
    const option_letter *known = nullptr;
    std::string as_written; // the whole argument
};

const option_letter *find_letter(const converter_face &face, char letter)
{
    for (const option_letter &l : kFrontEndLetters)
        if (l.letter == letter)
            return &l;
    for (const option_letter &l : face.letters)
        if (l.letter == letter)
            return &l;
    return nullptr;
}

// Splits one option argument without its dash (group, which the values
// point into) into its options: letters that take no value may share it,
// and a letter that takes a value, or one that is unknown, ends it.
void split_group(const converter_face &face, char *group, const std::string &as_written,
                 std::vector<given_option> &out)
{
    if (group[0] == '-') {
        out.push_back({0, nullptr, nullptr, as_written});
        return;
    }
    for (char *p = group; *p; ++p) {
        given_option opt {*p, nullptr, find_letter(face, *p), as_written};
        bool ends = !opt.known || opt.known->kind == option_kind::kValue;
        if (opt.known && opt.known->kind == option_kind::kValue)
            opt.value = p + 1;
        out.push_back(opt);
        if (ends)
            return;
    }
}

[[noreturn]] void unknown_option(const converter_face &face, const given_option &opt, const char *source)
{
    std::string shown =
        face.shows_whole_argument || !opt.letter ? opt.as_written : std::string("-") + opt.letter;
    if (source)
        diag_error(0, face.unknown_option_in, host_printable(shown).c_str(), host_printable(source).c_str());
    else
        diag_error(0, face.unknown_option, host_printable(shown).c_str());
    front_end_usage(face);
}

// Applies one option; source names the configuration file it came from,
// if any.
void apply(const converter_face &face, converter &program, const given_option &opt, const char *source,
           list_files &lists)
{
    if (!opt.known)
        unknown_option(face, opt, source);
    switch (opt.letter) {
    case 'F':
        if (*opt.value == '\0') {
            diag_error(0, "No filename present for -F option.");
            front_end_usage(face);
        }
        lists.emplace_back(opt.value);
        return;
    case 'O':
    case 'Y':
        return;
    default:
        program.apply(opt.letter, opt.value);
    }
}

// The command line's options, read once; returns the index of the first
// name.  A lone "-" is a name; "--" ends the options.
int read_command_line(const converter_face &face, int argc, char **argv, std::vector<given_option> &out)
{
    int i = 1;
    for (; i < argc; ++i) {
        char *arg = argv[i];
        if (arg[0] != '-' || arg[1] == '\0')
            break;
        if (std::strcmp(arg, "--") == 0)
            return i + 1;
        split_group(face, arg + 1, arg, out);
    }
    return i;
}

// The configuration start-up that the command line's -O and -Y ask for.
const option_list *start_up(const converter_face &face, const std::vector<given_option> &given)
{
    config_local local = config_local::kFound;
    const char *named = nullptr;
    for (const given_option &opt : given) {
        if (opt.letter == 'O') {
            local = config_local::kNone;
        } else if (opt.letter == 'Y' && *opt.value) {
            config_check_named(opt.value);
            named = opt.value;
        }
    }
    if (local != config_local::kNone && named)
        local = config_local::kNamed;
    return config_startup(face.config_program, local, named);
}

} // namespace

const option_list *front_end_startup(const converter_face &face, int argc, char **argv)
{
    std::vector<given_option> given;
    read_command_line(face, argc, argv, given);
    return start_up(face, given);
}

[[noreturn]] void front_end_usage(const converter_face &face)
{
    std::fputs(face.usage, stderr);
    std::exit(1);
}

std::vector<std::string> front_end_options(const converter_face &face, converter &program, int argc,
                                           char **argv)
{
    std::vector<given_option> given;
    int names = read_command_line(face, argc, argv, given);
    const option_list *configured = start_up(face, given);
    program.configure();

    list_files lists;
    // The options configured for the program come first, as if written
    // before the command line's.
    if (configured)
        for (const config_option &opt : *configured) {
            std::string group = option_group(opt);
            std::vector<given_option> split;
            split_group(face, group.data(), "-" + group, split);
            for (const given_option &one : split)
                apply(face, program, one, config_options_file(face.config_program), lists);
        }
    for (const given_option &opt : given)
        apply(face, program, opt, nullptr, lists);
    std::vector<std::string> inputs = build_input_list(lists, argc - names, argv + names);
    free_list_files(lists);
    return inputs;
}

int front_end_main(const converter_face &face, converter &program, int argc, char **argv)
{
    if (int status = host_program_info(argc, argv, face.name, face.help, stdout); status >= 0)
        return status;
    diag_set_program(face.name);
    catch_interrupts();
    std::vector<std::string> inputs = front_end_options(face, program, argc, argv);
    if (inputs.empty()) {
        diag_error(0, "%s", face.no_input);
        front_end_usage(face);
    }
    expand_directories(
        inputs, [&](const std::string &path, const std::string &base) { return program.wanted(path, base); },
        [&](const std::string &dir) { diag_error(1, face.unreadable_input, dir.c_str()); });
    for (const std::string &name : inputs)
        program.convert(name);
    return diag_error_count() > 0 ? 1 : 0;
}
