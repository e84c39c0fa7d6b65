// Driver of the PVCS converter.
#include "pvcs/pvcs_driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/archpath.h"
#include "common/cleanup.h"
#include "common/config.h"
#include "common/diag.h"
#include "common/dirinput.h"
#include "common/inputlist.h"
#include "common/options.h"
#include "common/newarchive.h"
#include "host/file.h"
#include "host/link.h"
#include "host/path.h"
#include "host/printable.h"
#include "host/program_info.h"
#include "pvcs/pvcs_convert.h"
#include "pvcs/pvcs_input.h"
#include "pvcs/pvcs_settings.h"
#include "pvcs/pvcs_sniff.h"

namespace {

const char HELP[] = "Usage: birrow [-v] [-Ffile] [-O] [-Yconfigfile] [-Rdiffexec] file ...\n"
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

// The directory part of a name without its final separator; "." when there
// is none; a root (or a drive and a root) keeps its separator.
std::string directory_of(const std::string &name)
{
    size_t start = host_final_component(name);
    if (start == 0)
        return ".";
    std::string dir = name.substr(0, start);
    size_t root = host_has_drive(dir) ? 3 : 1;
    if (dir.size() > root && host_is_separator(dir.back()))
        dir.pop_back();
    return dir;
}

// An archive that did not finish is discarded with the new_archive.
struct open_files {
    std::FILE *input = nullptr;
    mode_t input_mode = 0;
    HostDir output_dir;
    new_archive output_archive;
    std::FILE *output = nullptr; // its stream
    std::string output_name;
    ~open_files()
    {
        if (input)
            std::fclose(input);
    }
};

// Names and creates the new archive once the PVCS archive is read.
std::FILE *open_output(const pvcs_archive &archive, const std::string &input_name, open_files &files,
                       std::string *output_name)
{
    if (pvcs_output_name(archive, input_name, *output_name, &files.output_dir) != 0)
        return nullptr;
    // Made under its temporary name in the directory found, opened once:
    // nothing that appears meanwhile is overwritten or followed.
    files.output = files.output_archive.create(files.output_dir, *output_name, files.input_mode);
    if (!files.output) {
        if (errno == EBUSY)
            diag_error(0, "%s: in use by another program", output_name->c_str());
        else if (errno == EEXIST)
            diag_error(0, "%s%s: file exists already", output_name->c_str(), HOST_PARTIAL_SUFFIX);
        else
            diag_error(1, "cannot open output file \"%s\"", output_name->c_str());
        return nullptr;
    }
    files.output_name = *output_name;
    diag_note(0, "input file is %s\noutput file is %s", input_name.c_str(), output_name->c_str());
    return files.output;
}

int convert(const pvcs_settings &settings, const std::string &input_name, open_files &files,
            pvcs_archive &archive)
{
    struct stat st;
    bool refused = false;
    files.input = host_fopen_input(input_name.c_str(), &st, &refused);
    files.input_mode = st.st_mode;
    if (refused) {
        diag_error(0, "%s: %s", input_name.c_str(), host_link_refusal());
        return -1;
    }
    if (!files.input) {
        diag_error(1, "input file \"%s\"", input_name.c_str());
        return -1;
    }
    pvcs_input in;
    in.stream = files.input;
    in.name = input_name;
    in.size = st.st_size;
    in.settings = &settings;
    auto opener = [&](const pvcs_archive &read, std::string *name) {
        return open_output(read, input_name, files, name);
    };
    if (pvcs_convert(in, archive, opener) != 0)
        return -1;
    const std::string &output_name = files.output_name;
    std::fclose(files.input);
    files.input = nullptr;
    // A write that failed (a full disk) fails this file only; the partial
    // archive goes.
    files.output = nullptr;
    bool write_failed = false;
    if (files.output_archive.commit(archive.read_only, &write_failed) != 0) {
        if (write_failed)
            diag_error(1, "write error on output file %s", output_name.c_str());
        else if (errno == EEXIST)
            diag_error(0, "%s: file exists already", output_name.c_str());
        else
            diag_error(1, "cannot open output file \"%s\"", output_name.c_str());
        return -1;
    }
    return 0;
}

// The option letters that take no value: they may share an argument.
constexpr char kFlagLetters[] = "Ovh";

// Refuses an option, quoted as written; source names the configuration
// file it came from, if any.
[[noreturn]] void unknown_option(const char *arg, const char *source)
{
    if (source)
        diag_error(0, "unknown option \"%s\" in %s", host_printable(arg).c_str(),
                   host_printable(source).c_str());
    else
        diag_error(0, "unknown option \"%s\"", host_printable(arg).c_str());
    pvcs_usage();
}

// Applies one group of option letters (the text after "-"): letters that
// take no value may share it, and a letter that takes a value takes the
// rest.  arg is the option as written, for the message about a letter
// that is none of birrow's.
void apply_option_group(pvcs_settings &settings, list_files &lists, const char *group, const char *arg,
                        const char *source)
{
    if (group[0] == '-')
        unknown_option(arg, source);
    for (const char *p = group; *p; ++p) {
        switch (*p) {
        case 'v':
            diag_set_quiet(false);
            continue;
        case 'O':
            continue;
        case 'h':
            settings.diff_options = "-nh";
            continue;
        case 'F':
            if (p[1] == '\0') {
                diag_error(0, "No filename present for -F option.");
                pvcs_usage();
            }
            lists.push_back(p + 1);
            return;
        case 'R':
            if (p[1])
                settings.diffpath = std::string(p + 1);
            else
                settings.diffpath.reset();
            return;
        case 'Y':
            return;
        default:
            unknown_option(arg, source);
        }
    }
}

} // namespace

[[noreturn]] void pvcs_usage()
{
    std::fprintf(stderr, "Usage: %s [-v] [-Ffile] [-O] [-Yconfigfile] [-Rdiffexec] file ...\n",
                 diag_program());
    per_file_cleanup();
    std::exit(1);
}

std::vector<std::string> pvcs_parse_options(pvcs_settings &settings, const option_list *configured, int argc,
                                            char **argv)
{
    diag_set_quiet(true);
    list_files lists;
    // The options configured for birrow come first, as if written before
    // the command line's.
    if (configured)
        for (const config_option &opt : *configured) {
            std::string group = option_group(opt);
            std::string shown = "-" + group;
            apply_option_group(settings, lists, group.c_str(), shown.c_str(),
                               config_options_file(PROG_BIRROW));
        }
    int i = 1;
    for (; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] != '-' || arg[1] == '\0')
            break;
        if (std::strcmp(arg, "--") == 0) {
            ++i;
            break;
        }
        apply_option_group(settings, lists, arg + 1, arg, nullptr);
    }
    std::vector<std::string> inputs = build_input_list(lists, argc - i, argv + i);
    free_list_files(lists);
    return inputs;
}

int pvcs_output_name(const pvcs_archive &archive, const std::string &input_name, std::string &output_name,
                     HostDir *output_dir)
{
    std::string dir = directory_of(input_name);
    const std::string &work = *archive.work_name;
    // The working-file name was recorded on DOS.
    std::string base = work.substr(host_dos_final_component(work));
    if (base.empty() || base == "." || base == "..") {
        diag_error(0, "%s: unusable working file name \"%s\"", input_name.c_str(), work.c_str());
        return -1;
    }
    std::string work_path = dir;
    if (!host_is_separator(dir.back()) && dir.back() != ':')
        work_path += '/';
    work_path += base;
    if (!host_path_fits(work_path)) {
        diag_error(1, "constructing RCS file name for %s", input_name.c_str());
        return -1;
    }
    archive_search found = find_archive(archive_lock::none, work_path.c_str(), &output_name, output_dir);
    if (found == archive_search::exists) {
        diag_error(0, "%s: file exists already", output_name.c_str());
        return -1;
    }
    return found == archive_search::failed ? -1 : 0;
}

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
    if (int status = host_program_info(argc, argv, "birrow", HELP, stdout); status >= 0)
        return status;
    diag_set_program("birrow");
    catch_interrupts();
    const option_list *configured = config_startup(PROG_BIRROW, argc, argv, kFlagLetters);
    pvcs_settings settings = pvcs_configured_settings();
    std::vector<std::string> inputs = pvcs_parse_options(settings, configured, argc, argv);
    if (inputs.empty()) {
        diag_error(0, "no input file");
        pvcs_usage();
    }
    // A directory stands for the PVCS archives in it, whatever their names.
    expand_directories(
        inputs, [](const std::string &path, const std::string &) { return pvcs_is_archive(path); },
        [](const std::string &dir) { diag_error(1, "input file \"%s\"", dir.c_str()); });
    for (const std::string &name : inputs) {
        pvcs_convert_file(settings, name);
        per_file_cleanup();
    }
    return diag_error_count() > 0 ? 1 : 0;
}
