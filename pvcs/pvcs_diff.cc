// Running the difference programs and copying their output.
#include "pvcs/pvcs_diff.h"

#include <cerrno>
#include <vector>

#include "common/diag.h"
#include "format/quoting.h"
#include "host/printable.h"
#include "host/process.h"
#include "pvcs/pvcs_script_check.h"
#include "pvcs/pvcs_settings.h"
#include "pvcs/pvcs_temp.h"

namespace {

std::string program_or(const std::optional<std::string> &path, const char *fallback)
{
    return (path && !path->empty()) ? *path : fallback;
}

// Runs one program.  One that cannot be started at all is fatal, as no
// later file could be compared either; one that ran and ended with a
// status other than 0 or 1 (a signal included) fails this file only.
int run_program(const std::vector<std::string> &argv, const std::string &out_file, const pvcs_input &in,
                const pvcs_revision &rev)
{
    int status = host_run_redirected(argv, out_file.c_str());
    // The message names the program tried: "diff" or "diffb" by default,
    // else the one configured or given with -R.
    if (status < 0)
        diag_fatal(1, 1, "\"%s\" command interrupted or failed", host_printable(argv[0]).c_str());
    if (status == 0 || status == 1)
        return status;
    diag_error(0, "%s: \"%s\" failed on rev %s with status %d", in.name.c_str(), argv[0].c_str(),
               rev.number.c_str(), status);
    return -1;
}

// Copies the program's output into the deltatext with every "@" doubled,
// checking it as a script between the two texts.  Returns 0, or -1 after
// reporting.
int copy_script(std::FILE *f, bool binary, const pvcs_revision &base, const pvcs_revision &rev,
                const std::string &program, const pvcs_input &in, std::FILE *out)
{
    script_check check(binary, binary ? base.text_bytes : base.text_lines,
                       binary ? rev.text_bytes : rev.text_lines, rev.text_bytes);
    bool good = true;
    for (int c; good && (c = std::getc(f)) != EOF;) {
        good = check.feed(static_cast<unsigned char>(c));
        rcs_put_quoted(out, c);
    }
    if (good && std::ferror(f)) {
        diag_error(1, "%s: reading the output of \"%s\" for rev %s", in.name.c_str(), program.c_str(),
                   rev.number.c_str());
        return -1;
    }
    if (good && check.finish())
        return 0;
    diag_error(0, "%s: \"%s\" wrote no edit script for rev %s: %s", in.name.c_str(), program.c_str(),
               rev.number.c_str(), check.fault().c_str());
    return -1;
}

} // namespace

int diff_step(const pvcs_input &in, const pvcs_archive &archive, const pvcs_revision &base,
              const pvcs_revision &rev, std::FILE *out)
{
    std::string out_file;
    if (pvcs_temp_create(out_file) != 0) {
        diag_error(1, "creating diff output name for rev %s", rev.number.c_str());
        return -1;
    }
    const pvcs_settings &settings = *in.settings;
    // The binary program takes no "--".
    const std::string program =
        archive.binary ? program_or(settings.diffbpath, "diffb") : program_or(settings.diffpath, "diff");
    const std::vector<std::string> argv = archive.binary
        ? std::vector<std::string> {program, "-n", base.temp_name, rev.temp_name}
        : std::vector<std::string> {program, settings.diff_options, "--", base.temp_name, rev.temp_name};
    if (run_program(argv, out_file, in, rev) < 0) {
        pvcs_temp_remove(out_file);
        return -1;
    }
    std::FILE *f = std::fopen(out_file.c_str(), "rbe");
    if (!f) {
        diag_error(1, "opening diff output file %s", out_file.c_str());
        pvcs_temp_remove(out_file);
        return -1;
    }
    int result = copy_script(f, archive.binary, base, rev, program, in, out);
    std::fclose(f);
    pvcs_temp_remove(out_file);
    return result;
}
