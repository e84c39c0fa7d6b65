// The tolmach driver: its face and its steps over the converters' front
// end (common/frontend.h).
#include "sccs/sccs_driver.h"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <string>

#include "common/frontend.h"
#include "common/diag.h"
#include "common/dirinput.h"
#include "common/leader.h"
#include "host/file.h"
#include "host/link.h"
#include "host/path.h"
#include "sccs/sccs_convert.h"
#include "sccs/sccs_history.h"

namespace {

const char kUsage[] = "Usage: tolmach [-v] [-Ffile] [-O] [-Yconfigfile] file ...\n";
const char kHelp[] = "Usage: tolmach [-v] [-Ffile] [-O] [-Yconfigfile] file ...\n"
                     "Converts SCCS history files (s.NAME) into archives (rcs/NAME by default).\n"
                     "\n"
                     "  -v            show the input and output names and the revision mapping\n"
                     "  -Ffile        read more input names from file, one per line\n"
                     "  -O            do not read the local rcs.rc (nor the -Y file)\n"
                     "  -Yconfigfile  read configfile instead of the local rcs.rc\n"
                     "  --help        show this help and exit\n"
                     "  --version     show the version and exit\n";

constexpr option_letter kLetters[] = {{'v', option_kind::kFlag}};

const converter_face kFace = {
    "tolmach",
    kProgTolmach,
    kHelp,
    kUsage,
    kLetters,
    "Unknown option \"%s\"",
    "Unknown option \"%s\" in %s",
    false,
    "No input file.",
    "unable to open input file %s",
};

const archive_messages kSay = {
    "file %s exists already",
    "unable to open output file %s: in use by another program",
    "unable to open output file %s",
    "unable to open output file %s",
};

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

// Places and creates the archive once the header is read; false after
// reporting.
bool open_output(sccs_context &ctx)
{
    std::string base = host_base_name(ctx.input_name);
    if (base.compare(0, 2, "s.") == 0)
        base.erase(0, 2);
    ctx.working_name = base;
    ctx.out = ctx.output.place(archive_lock::kHold, ctx.working_name, ctx.source_mode, kSay);
    if (!ctx.out)
        return false;
    ctx.output_path = ctx.output.path();
    if (ctx.settings.verbose)
        diag_note(0, "input file is %s\noutput file is %s", ctx.input_name.c_str(), ctx.output_path.c_str());
    ctx.comment_leader = comment_leader(ctx.working_name.c_str());
    return true;
}

// Converts one input; everything it opened is closed again.  A conversion
// that failed leaves no archive behind, so that a later run converts the
// file once it is mended.
void convert_file(const sccs_settings &settings, const std::string &name)
{
    sccs_context ctx;
    ctx.input_name = name;
    ctx.settings = settings;
    if (!open_sccs_input(ctx))
        return;
    bool converted = sccs_convert(ctx, open_output);
    ctx.hist = sccs_history();
    std::fclose(ctx.in.file);
    ctx.in.file = nullptr;
    if (!ctx.out)
        return;
    ctx.out = nullptr;
    // A write error that made the conversion stop is reported here, since
    // the writers leave that report to the driver.
    if (converted)
        ctx.output.put_in_place(settings.read_only, kSay);
    else if (std::fflush(ctx.output.stream()) != 0 || std::ferror(ctx.output.stream()))
        diag_error(1, "write error on output file %s", ctx.output_path.c_str());
}

// A file in a directory named as input is converted when it is named as
// an SCCS history and begins as one; any other is passed over in silence,
// as the SCCS commands do.
bool is_sccs_history(const std::string &path, const std::string &base)
{
    return base.compare(0, 2, "s.") == 0 && input_leading_bytes(path, 2) == "\001h";
}

// tolmach's steps.
class tolmach : public converter {
public:
    explicit tolmach(sccs_settings &settings) : settings_(settings) { }
    void configure() override { settings_ = sccs_configured_settings(); }
    void apply(char letter, const char *) override
    {
        if (letter == 'v')
            settings_.verbose = true;
    }
    bool wanted(const std::string &path, const std::string &base) const override
    {
        return is_sccs_history(path, base);
    }
    void convert(const std::string &name) override { convert_file(settings_, name); }

private:
    sccs_settings &settings_;
};

} // namespace

std::vector<std::string> tolmach_options(sccs_settings &settings, int argc, char **argv)
{
    tolmach program(settings);
    return front_end_options(kFace, program, argc, argv);
}

int tolmach_run(int argc, char **argv)
{
    sccs_settings settings;
    tolmach program(settings);
    return front_end_main(kFace, program, argc, argv);
}
