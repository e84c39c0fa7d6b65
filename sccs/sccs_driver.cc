// The tolmach driver.
#include "sccs/sccs_driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "common/archpath.h"
#include "common/leader.h"
#include "common/cleanup.h"
#include "common/config.h"
#include "common/diag.h"
#include "common/dirinput.h"
#include "common/inputlist.h"
#include "common/options.h"
#include "host/file.h"
#include "host/link.h"
#include "host/path.h"
#include "host/printable.h"
#include "host/program_info.h"
#include "sccs/sccs_history.h"
#include "sccs/sccs_convert.h"

namespace {

const char USAGE[] = "Usage: tolmach [-v] [-Ffile] [-O] [-Yconfigfile] file ...\n";
const char HELP[] = "Usage: tolmach [-v] [-Ffile] [-O] [-Yconfigfile] file ...\n"
                    "Converts SCCS history files (s.NAME) into archives (rcs/NAME by default).\n"
                    "\n"
                    "  -v            show the input and output names and the revision mapping\n"
                    "  -Ffile        read more input names from file, one per line\n"
                    "  -O            do not read the local rcs.rc (nor the -Y file)\n"
                    "  -Yconfigfile  read configfile instead of the local rcs.rc\n"
                    "  --help        show this help and exit\n"
                    "  --version     show the version and exit\n";
const char FLAG_LETTERS[] = "Ov";
constexpr int TOLMACH_PROGRAM = PROG_TOLMACH;
constexpr std::size_t STREAM_BUFFER = 1 << 16;

struct run_state {
    bool verbose = false;
    list_files lists;
};

[[noreturn]] void usage_exit()
{
    std::fputs(USAGE, stderr);
    per_file_cleanup();
    std::exit(1);
}

// Refuses an option: the letter with its dash, or a long option as
// written; source names the configuration file it came from, if any.
[[noreturn]] void unknown_option(const std::string &shown, const char *source)
{
    if (source)
        diag_error(0, "Unknown option \"%s\" in %s", host_printable(shown).c_str(),
                   host_printable(source).c_str());
    else
        diag_error(0, "Unknown option \"%s\"", host_printable(shown).c_str());
    usage_exit();
}

// Applies one option letter; returns the position after the text it used.
const char *apply_option(run_state &run, char letter, const char *rest, const char *source)
{
    switch (letter) {
    case 'v':
        run.verbose = true;
        return rest;
    case 'O':
        return rest;
    case 'Y':
        return rest + std::strlen(rest);
    case 'F':
        if (*rest == '\0') {
            diag_error(0, "No filename present for -F option.");
            usage_exit();
        }
        run.lists.emplace_back(rest);
        return rest + std::strlen(rest);
    default:
        unknown_option(std::string("-") + letter, source);
    }
}

// One option argument without its dash: value-less letters may share it,
// and a letter that takes a value ends it.  A long option ("--name") is
// none of tolmach's.
void apply_group(run_state &run, const char *text, const char *source)
{
    if (text[0] == '-')
        unknown_option(std::string("-") + text, source);
    while (*text) {
        char letter = *text++;
        text = apply_option(run, letter, text, source);
        if (!std::strchr(FLAG_LETTERS, letter))
            break;
    }
}

bool ends_in_sccs_dir(const std::string &dir)
{
    if (dir.size() < 5)
        return false;
    std::string tail = dir.substr(dir.size() - 5, 4);
    bool starts = dir.size() == 5 || dir[dir.size() - 6] == '/';
    for (char &c : tail)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return starts && tail == "SCCS";
}

// Only ordinary files are read: a named pipe or a device could hold the
// run for ever, and a directory is refused as DOS refuses to open one.  A
// refused symbolic link is reported here and ends the search.
std::FILE *open_read(const std::string &name, bool *refused, mode_t *mode)
{
    struct stat st;
    std::FILE *in = host_fopen_input(name.c_str(), &st, refused);
    if (in)
        *mode = st.st_mode;
    if (*refused)
        diag_error(0, "%s: %s", name.c_str(), host_link_refusal());
    return in;
}

// Opens the input named in the context, falling back into an SCCS
// directory; false after reporting.
bool open_sccs_input(sccs_context &ctx)
{
    const std::string listed = ctx.input_name;
    if (!host_path_fits(listed)) {
        diag_error(1, "unable to open input file %s", listed.c_str());
        return false;
    }
    std::size_t base = host_final_component(listed);
    std::string dir = listed.substr(0, base);
    // The history's directory need only exist: the archive's directory is
    // tested where the archive is placed, and a directory that cannot be
    // read shows in the reason the open fails.
    if (!dir.empty()) {
        std::string test = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
        if (!host_is_dir(test.c_str())) {
            diag_error(0, "directory %s does not exist", test.c_str());
            return false;
        }
    }
    bool refused = false;
    ctx.in.file = open_read(listed, &refused, &ctx.source_mode);
    if (ctx.in.file || refused)
        return !refused;
    int err = errno;
    if (dir.empty() || !ends_in_sccs_dir(dir)) {
        std::string second = dir + "SCCS/" + listed.substr(base);
        ctx.in.file = open_read(second, &refused, &ctx.source_mode);
        if (ctx.in.file) {
            ctx.input_name = second;
            return true;
        }
        if (refused)
            return false;
        // The reason the listed name could not be read tells more than the
        // fallback's, unless the listed name does not exist at all.
        if (err == ENOENT)
            err = errno;
    }
    errno = err;
    diag_error(1, "unable to open input file %s", listed.c_str());
    return false;
}

// Fills the working-file name and the output path; false after reporting.
bool name_output(sccs_context &ctx)
{
    std::string base = ctx.input_name.substr(host_final_component(ctx.input_name));
    if (base.compare(0, 2, "s.") == 0)
        base.erase(0, 2);
    ctx.working_name = base;
    switch (find_archive(archive_lock::hold, ctx.working_name.c_str(), &ctx.output_path, &ctx.output_dir)) {
    case archive_search::exists:
        diag_error(0, "file %s exists already", ctx.output_path.c_str());
        return false;
    case archive_search::failed:
        diag_error(1, "unable to open output file %s", ctx.working_name.c_str());
        return false;
    case archive_search::creatable:
        break;
    }
    return true;
}

// Creates the new archive under its temporary name in the archive
// directory found; false after reporting.
bool open_output(sccs_context &ctx)
{
    const char *path = ctx.output_path.c_str();
    ctx.out = ctx.output.create(ctx.output_dir, ctx.output_path, ctx.source_mode);
    if (!ctx.out) {
        if (errno == EBUSY)
            diag_error(0, "unable to open output file %s: in use by another program", path);
        else if (errno == EEXIST)
            diag_error(0, "file %s exists already", (ctx.output_path + HOST_PARTIAL_SUFFIX).c_str());
        else
            diag_error(1, "unable to open output file %s", path);
        return false;
    }
    std::setvbuf(ctx.out, nullptr, _IOFBF, STREAM_BUFFER);
    return true;
}

void report_write_error(const sccs_context &ctx)
{
    diag_error(1, "write error on output file %s", ctx.output_path.c_str());
}

// Puts the whole archive in place, read-only when writeprotect is on; it
// is never put over an existing file.
void close_output(sccs_context &ctx)
{
    const char *path = ctx.output_path.c_str();
    bool write_failed = false;
    ctx.out = nullptr;
    if (ctx.output.commit(config_value(OPT_WRITEPROTECT) != 0, &write_failed) == 0)
        return;
    if (write_failed)
        report_write_error(ctx);
    else if (errno == EEXIST)
        diag_error(0, "file %s exists already", path);
    else
        diag_error(1, "unable to open output file %s", path);
}

// A conversion that failed leaves no archive behind, so that a later run
// converts the file once it is mended.
void discard_output(sccs_context &ctx)
{
    ctx.output.discard();
    ctx.out = nullptr;
}

// True when everything written so far reached the file (reported if not).
bool output_written(sccs_context &ctx)
{
    if (std::fflush(ctx.out) == 0 && !std::ferror(ctx.out))
        return true;
    report_write_error(ctx);
    return false;
}

// Names and creates the archive once the header is read; false after
// reporting.
bool open_named_output(sccs_context &ctx)
{
    if (!name_output(ctx) || !open_output(ctx))
        return false;
    if (ctx.verbose)
        std::fprintf(diag_stream(), "input file is %s\noutput file is %s\n",
                     host_printable(ctx.input_name).c_str(), host_printable(ctx.output_path).c_str());
    ctx.comment_leader = comment_leader(ctx.working_name.c_str());
    return true;
}

// Converts one input; everything it opened is closed again.
void convert_file(const run_state &run, const std::string &name)
{
    sccs_context ctx;
    ctx.input_name = name;
    ctx.verbose = run.verbose;
    ctx.strict_locks = config_value(OPT_STRICTLOCKS) != 0;
    ctx.rcscompat = config_value(OPT_RCSCOMPAT) != 0;
    if (!open_sccs_input(ctx))
        return;
    bool converted = sccs_convert(ctx, open_named_output);
    ctx.hist = sccs_history();
    std::fclose(ctx.in.file);
    ctx.in.file = nullptr;
    if (!ctx.out)
        return;
    // A write error is reported here even when it made the conversion
    // stop, since the writers leave that report to the driver.
    bool written = output_written(ctx);
    if (converted && written)
        close_output(ctx);
    else
        discard_output(ctx);
}

// A file in a directory named as input is converted when it is named as
// an SCCS history and begins as one; any other is passed over in silence,
// as the SCCS commands do.
bool is_sccs_history(const std::string &path, const std::string &base)
{
    return base.compare(0, 2, "s.") == 0 && input_leading_bytes(path, 2) == "\001h";
}

void report_unreadable_dir(const std::string &dir)
{
    diag_error(1, "unable to open input file %s", dir.c_str());
}

} // namespace

int tolmach_run(int argc, char **argv)
{
    if (int status = host_program_info(argc, argv, "tolmach", HELP, stdout); status >= 0)
        return status;
    catch_interrupts();
    diag_set_program("tolmach");
    const option_list *defaults = config_startup(TOLMACH_PROGRAM, argc, argv, FLAG_LETTERS);

    run_state run;
    if (defaults)
        for (const config_option &opt : *defaults)
            apply_group(run, option_group(opt).c_str(), config_options_file(TOLMACH_PROGRAM));

    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (argv[i][1] == '\0')
            break;
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        apply_group(run, argv[i] + 1, nullptr);
    }

    std::vector<std::string> inputs = build_input_list(run.lists, argc - i, argv + i);
    free_list_files(run.lists);
    if (inputs.empty()) {
        diag_error(0, "No input file.");
        usage_exit();
    }
    expand_directories(inputs, is_sccs_history, report_unreadable_dir);
    for (const std::string &name : inputs) {
        convert_file(run, name);
        per_file_cleanup();
    }
    return diag_error_count() > 0 ? 1 : 0;
}
