// The converters' front end: one pass over the options (those configured
// for the program, then the command line's), driven by the program's table
// of option letters, and one run loop over the input list.  The programs
// stay thin over it: each gives its table, its messages and its steps.
//
// Where tolmach and birrow differ, and why:
//   -v       tolmach shows the input and output names and the revision
//            mapping, its other notes (a directory made) always; birrow,
//            whose notes run to a line per revision, is quiet unless -v.
//            Both write their notes through diag.
//   -R, -h   birrow's only: its difference program and that program's
//            option (a PVCS archive keeps deltas that its scripts cannot
//            always express, so full texts are compared; an SCCS history
//            keeps every text in its weave).
//   write errors fail the one file in both: its partial archive goes and
//            the run goes on with the next file.
//   messages each program's own, as each program has always written them.
#ifndef COMMON_FRONTEND_H
#define COMMON_FRONTEND_H

#include "common/config.h"

#include <span>
#include <string>
#include <vector>

// A letter that takes no value may share its argument with others; one
// that takes a value takes the rest of its argument (possibly nothing).
enum class option_kind { kFlag, kValue };

struct option_letter {
    char letter;
    option_kind kind;
};

// The letters every converter has and the front end applies itself: -F
// (a list file of input names), -O (no local rcs.rc) and -Y (a named
// configuration file instead).
inline constexpr option_letter kFrontEndLetters[] = {
    {'F', option_kind::kValue},
    {'O', option_kind::kFlag},
    {'Y', option_kind::kValue},
};

// What the front end says for a program: every text is the program's own.
struct converter_face {
    const char *name; // "tolmach"
    int config_program; // its key in the program table of rcs.rc
    const char *help; // the answer to --help
    const char *usage; // the usage line
    std::span<const option_letter> letters; // its own letters, beside kFrontEndLetters
    const char *unknown_option; // "%s": the option
    const char *unknown_option_in; // "%s": the option, then the file that configured it
    bool shows_whole_argument; // the unknown option as written, else the letter with its dash
    const char *no_input; // no input name at all
    const char *unreadable_input; // "%s": a directory named as input that cannot be read
};

// A program's steps.
class converter {
public:
    virtual ~converter() = default;
    // The settings from the configuration just read, before any option.
    virtual void configure() = 0;
    // Applies one of the program's own letters; value is the rest of its
    // argument for a letter that takes one, else null.
    virtual void apply(char letter, const char *value) = 0;
    // Whether a file in a directory named as input is one to convert.
    virtual bool wanted(const std::string &path, const std::string &base) const = 0;
    // Converts one input, reporting its own failures.
    virtual void convert(const std::string &name) = 0;
};

// Reads the configuration (as the command line's -O and -Y ask), then
// applies the options configured for the program and the command line's.
// Returns the input list: the names of the -F list files, then the
// command-line names.  An unknown option or a -F without a name ends the
// run with the usage line.
std::vector<std::string> front_end_options(const converter_face &face, converter &program, int argc,
                                           char **argv);

// Only the configuration start-up of front_end_options: returns the
// option list configured for the program, null under -O or when the files
// configure none.  Exposed for tests.
const option_list *front_end_startup(const converter_face &face, int argc, char **argv);

// Writes the usage line and exits with 1.
[[noreturn]] void front_end_usage(const converter_face &face);

// The whole program: --help and --version, the options, then each input
// converted in turn (a directory stands for the files in it that the
// program wants).  Returns the exit status: 1 when an error was reported.
int front_end_main(const converter_face &face, converter &program, int argc, char **argv);

#endif
