// Driver of the PVCS converter: its face and its steps over the
// converters' front end (common/frontend.h).
#include "pvcs/pvcs_driver.h"

#include <cerrno>
#include <cstdio>

#include "common/diag.h"
#include "common/frontend.h"
#include "common/newarchive.h"
#include "host/file.h"
#include "host/link.h"
#include "host/path.h"
#include "pvcs/pvcs_convert.h"
#include "pvcs/pvcs_input.h"
#include "pvcs/pvcs_settings.h"
#include "pvcs/pvcs_sniff.h"

namespace {

const char kUsage[] = "Usage: birrow [-v] [-Ffile] [-O] [-Yconfigfile] [-Rdiffexec] file ...\n";
const char kHelp[] = "Usage: birrow [-v] [-Ffile] [-O] [-Yconfigfile] [-Rdiffexec] file ...\n"
                     "Converts PVCS archives into archives named after their working files\n"
                     "(DIR/rcs/NAME beside the PVCS archive by default).\n"
                     "\n"
                     "  -v            show progress\n"
                     "  -Ffile        read more input names from file, one per line\n"
                     "  -O            do not read the local rcs.rc (nor the -Y file)\n"
                     "  -Yconfigfile  read configfile instead of the local rcs.rc\n"
                     "  -Rdiffexec    run diffexec as the text difference program; -R alone: diff\n"
                     "  -h            pass -nh instead of -nH to the text difference program\n"
                     "  --help        show this help and exit\n"
                     "  --version     show the version and exit\n";

constexpr option_letter kLetters[] = {
    {'v', option_kind::kFlag}, {'h', option_kind::kFlag}, {'R', option_kind::kValue}};

const converter_face kFace = {
    "birrow",
    kProgBirrow,
    kHelp,
    kUsage,
    kLetters,
    "unknown option \"%s\"",
    "unknown option \"%s\" in %s",
    true,
    "no input file",
    "input file \"%s\"",
};

const archive_messages kSay = {
    "%s: file exists already",
    "%s: in use by another program",
    "cannot open output file \"%s\"",
    nullptr,
};

// The directory part of a name without its final separator; "." when there
// is none; a root (or a drive and a root) keeps its separator.
std::string directory_of(const std::string &name)
{
    size_t start = host_final_component(name);
    if (start == 0)
        return ".";
    std::string dir = name.substr(0, start);
    // A drive with its root, as in "c:/", is three characters long and a plain root one. Only a
    // longer name loses its separator, so "a/" becomes "a" while "/" stays.
    size_t root = host_has_drive(dir) ? 3 : 1;
    if (dir.size() > root && host_is_separator(dir.back()))
        dir.pop_back();
    return dir;
}

// An archive that did not finish is discarded with the new_archive.
struct open_files {
    std::FILE *input = nullptr;
    mode_t input_mode = 0;
    new_archive output;
    ~open_files()
    {
        if (input)
            std::fclose(input);
    }
};

// Places and creates the new archive once the PVCS archive is read.
std::FILE *open_output(const pvcs_archive &archive, const std::string &input_name, open_files &files,
                       std::string *output_name)
{
    std::string work_path;
    if (!pvcs_working_path(archive, input_name, work_path))
        return nullptr;
    // Made under its temporary name in the directory found, opened once:
    // nothing that appears meanwhile is overwritten or followed.
    std::FILE *out = files.output.place(archive_lock::kNone, work_path, files.input_mode, kSay);
    if (!out)
        return nullptr;
    *output_name = files.output.path();
    diag_note(0, "input file is %s\noutput file is %s", input_name.c_str(), output_name->c_str());
    return out;
}

bool convert(const pvcs_settings &settings, const std::string &input_name, open_files &files,
             pvcs_archive &archive)
{
    struct stat st;
    bool refused = false;
    files.input = host_fopen_input(input_name.c_str(), &st, &refused);
    files.input_mode = st.st_mode;
    if (refused) {
        diag_error(0, "%s: %s", input_name.c_str(), host_link_refusal());
        return false;
    }
    if (!files.input) {
        diag_error(1, "input file \"%s\"", input_name.c_str());
        return false;
    }
    pvcs_input in;
    in.stream = files.input;
    in.name = input_name;
    in.size = st.st_size;
    in.settings = &settings;
    auto opener = [&](const pvcs_archive &read, std::string *name) {
        return open_output(read, input_name, files, name);
    };
    if (!pvcs_convert(in, archive, opener))
        return false;
    std::fclose(files.input);
    files.input = nullptr;
    // A write that failed (a full disk) fails this file only; the partial
    // archive goes.
    return files.output.put_in_place(archive.read_only, kSay);
}

// birrow's steps.
class birrow : public converter {
public:
    explicit birrow(pvcs_settings &settings) : settings_(settings) { }
    // Quiet unless -v.
    void configure() override
    {
        settings_ = pvcs_configured_settings();
        diag_set_quiet(true);
    }
    void apply(char letter, const char *value) override
    {
        switch (letter) {
        case 'v':
            diag_set_quiet(false);
            break;
        case 'h':
            settings_.diff_options = "-nh";
            break;
        case 'R':
            if (*value)
                settings_.diffpath = std::string(value);
            else
                settings_.diffpath.reset();
            break;
        }
    }
    // A directory stands for the PVCS archives in it, whatever their names.
    bool wanted(const std::string &path, const std::string &) const override { return pvcs_is_archive(path); }
    void convert(const std::string &name) override { pvcs_convert_file(settings_, name); }

private:
    pvcs_settings &settings_;
};

} // namespace

std::vector<std::string> birrow_options(pvcs_settings &settings, int argc, char **argv)
{
    birrow program(settings);
    return front_end_options(kFace, program, argc, argv);
}

bool pvcs_working_path(const pvcs_archive &archive, const std::string &input_name, std::string &work_path)
{
    std::string dir = directory_of(input_name);
    const std::string &work = *archive.work_name;
    // The working-file name was recorded on DOS.
    std::string base = work.substr(host_dos_final_component(work));
    if (base.empty() || base == "." || base == "..") {
        diag_error(0, "%s: unusable working file name \"%s\"", input_name.c_str(), work.c_str());
        return false;
    }
    work_path = dir;
    if (!host_is_separator(dir.back()) && dir.back() != ':')
        work_path += '/';
    work_path += base;
    if (!host_path_fits(work_path)) {
        diag_error(1, "constructing RCS file name for %s", input_name.c_str());
        return false;
    }
    return true;
}

// The inner block ends the life of the streams first, so an unfinished output is discarded before
// the tree is freed. The result of convert can be ignored because its failures are counted as they
// are reported; the tree and its temporary files are released either way.
void pvcs_convert_file(const pvcs_settings &settings, const std::string &input_name)
{
    pvcs_archive archive;
    {
        open_files files;
        convert(settings, input_name, files, archive);
    }
    free_pvcs_archive(archive);
}

int birrow_main(int argc, char **argv)
{
    pvcs_settings settings;
    birrow program(settings);
    return front_end_main(kFace, program, argc, argv);
}
