// Runs a program from an argument vector (no command interpreter unless
// the vector names one) and gives back its exit status and what it wrote
// to standard output and standard error.
#ifndef TESTING_RUN_H
#define TESTING_RUN_H

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcs_testing {

struct run_options {
    std::string dir; // working directory; empty: this process's
    std::optional<std::vector<std::string>> env; // the whole environment; none: this process's
    std::optional<std::string> input; // standard input; none: /dev/null
    int timeout_seconds = 300; // then the program is killed
};

struct run_result {
    int status = -1; // exit status; -1 when killed by a signal or not started
    int signal = 0; // the signal that ended it
    bool timed_out = false; // killed at the timeout
    std::string out; // standard output
    std::string err; // standard error
};

// Options for a run in dir, everything else as by default.
run_options in_dir(const std::string &dir);

// argv[0] without a slash is looked for along this process's PATH.  A
// program that cannot be started exits with 127.
run_result run_program(const std::vector<std::string> &argv, const run_options &options = {});

// Copies the tree from into the new directory to as a received tar file
// gives it: made with every owner recorded as root (tar --owner=0) and
// extracted keeping the owners it records, as root's tar does.  The tar
// file is left beside to, as to.tar.  False when tar fails.
bool extract_roots_tar(const std::string &from, const std::string &to);

// The blank-separated words of text, for argument lists written as one
// string in tables of cases (no quoting).
std::vector<std::string> split_words(std::string_view text);

// The text up to its first line feed, for tables that check the first line
// a program writes.
std::string first_line(std::string_view text);

// This process's environment without the variables named, then the
// entries of extra ("NAME=value") added.
std::vector<std::string> environment_without(std::initializer_list<std::string_view> names,
                                             const std::vector<std::string> &extra = {});

} // namespace rcs_testing

#endif
