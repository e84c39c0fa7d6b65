/*
 * Runs the command from arguments to exit status. diffb_run lets host_program_info answer first,
 * then parse_arguments picks the two names and compare_files loads both texts and writes the
 * script. Trouble is reported where it is found and travels up as a status, while running out of
 * memory arrives as an exception. Equal files finish without a difference search.
 */
#include "diffb/diffb_cli.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "diffb/byte_diff.h"
#include "diffb/edit_script.h"
#include "diffb/read_file.h"
#include "host/program_info.h"

namespace {

constexpr const char *kProgram = "diffb";
constexpr const char *kUsage = "Usage: diffb -n file1 file2\n";
constexpr const char *kHelp = "Usage: diffb -n file1 file2\n"
                              "Writes the byte-counted edit script that turns file1 into file2.\n"
                              "Exit status: 0 when the files are equal, 1 when they differ, 2 on trouble.\n"
                              "\n"
                              "  -n         the edit script form of binary-format archives (required;\n"
                              "             letters after n are accepted and ignored)\n"
                              "  --help     show this help and exit\n"
                              "  --version  show the version and exit\n";

// "diffb: <text>[: <system text>]\n"
void report(std::FILE *err, const std::string &text, int error_number)
{
    std::fprintf(err, "%s: %s", kProgram, text.c_str());
    // Zero means there is no system error to add, as with usage messages.
    if (error_number != 0) {
        const char *sys = std::strerror(error_number);
        if (sys != nullptr && *sys != '\0')
            std::fprintf(err, ": %s", sys);
        else
            std::fprintf(err, ": error %d", error_number);
    }
    std::fputc('\n', err);
}

int usage(std::FILE *err, const std::string &text)
{
    if (!text.empty())
        report(err, text, 0);
    std::fputs(kUsage, err);
    return kDiffbTrouble;
}

// The two file names after the options, or a usage message.
bool parse_arguments(int argc, char **argv, std::FILE *err, const char *names[2], int &status)
{
    bool format_given = false;
    int i = 1;
    // A lone "-" fails this test and counts as a file name.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        // Lets a name that starts with '-' follow: in "-n -- --help one" the files are "--help"
        // and "one".
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        // Just the first letter decides, so "-nH" passes and "-xn" is refused.
        if (argv[i][1] != 'n') {
            status = usage(err, std::string("unknown option \"") + argv[i] + "\"");
            return false;
        }
        format_given = true;
    }
    if (!format_given) {
        status = usage(err, "option -n is required");
        return false;
    }
    if (argc - i != 2) {
        status = usage(err, "two files are required");
        return false;
    }
    names[0] = argv[i];
    names[1] = argv[i + 1];
    return true;
}

int compare_files(const char *const names[2], std::FILE *out, std::FILE *err)
{
    file_bytes text[2];
    for (int k = 0; k < 2; ++k) {
        std::string error;
        if (!text[k].load(names[k], error)) {
            // load leaves errno describing its failure, so no call that could change it may come
            // in between.
            report(err, error, errno);
            return kDiffbTrouble;
        }
    }
    byte_view a = text[0].bytes();
    byte_view b = text[1].bytes();
    // Empty texts must not reach memcmp, as their data pointer may be null.
    if (a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0))
        return kDiffbSame;
    // Cleared so that a write failure is not reported with an errno left by earlier calls.
    errno = 0;
    if (!write_script(out, diff_bytes(a, b), b)) {
        report(err, "write error", errno);
        return kDiffbTrouble;
    }
    return kDiffbDiffer;
}

} // namespace

int diffb_run(int argc, char **argv, std::FILE *out, std::FILE *err)
{
    const char *names[2];
    int status = host_program_info(argc, argv, kProgram, kHelp, out);
    // A negative status means nothing was answered and the run goes on.
    if (status >= 0)
        return status;
    status = kDiffbTrouble;
    if (!parse_arguments(argc, argv, err, names, status))
        return status;
    try {
        return compare_files(names, out, err);
    } catch (const std::bad_alloc &) {
        report(err, "insufficient memory", 0);
        return kDiffbTrouble;
    }
}
