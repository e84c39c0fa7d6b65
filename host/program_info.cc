/*
 * Answers a request for help or the version found among the leading options, then flushes the
 * stream so that a failed write shows in the exit status; -1 tells the caller to carry on.
 */
#include "host/program_info.h"

#include <cerrno>
#include <cstring>

#include "rcs_version.h"

namespace {

enum class info_request { kNone, kHelp, kVersion };

info_request requested(int argc, char **argv)
{
    // Stops at the first name or a lone "-": "-x --help f" asks for help, "f --help" does not.
    for (int i = 1; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0)
            return info_request::kHelp;
        if (std::strcmp(argv[i], "--version") == 0)
            return info_request::kVersion;
    }
    return info_request::kNone;
}

} // namespace

void host_print_version(const char *program, std::FILE *out)
{
    std::fprintf(out, "%s (%s) %s\n", program, RCS_PACKAGE_NAME, RCS_PACKAGE_VERSION);
}

int host_program_info(int argc, char **argv, const char *program, const char *help, std::FILE *out)
{
    info_request what = requested(argc, argv);
    if (what == info_request::kNone)
        return -1;
    if (what == info_request::kHelp)
        std::fputs(help, out);
    else
        host_print_version(program, out);
    // Cleared so that a failure ferror remembers from before the flush is not explained by a stale
    // errno.
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    std::fprintf(stderr, "%s: write error", program);
    if (errno != 0)
        std::fprintf(stderr, ": %s", std::strerror(errno));
    std::fputc('\n', stderr);
    return 1;
}
