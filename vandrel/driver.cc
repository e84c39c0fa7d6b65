#include "archive/vc_archive.h"
#include "archive/vc_config.h"
#include "archive/vc_instance.h"
#include "archive/vc_status.h"
#include "host/file.h"
#include "host/link.h"
#include "vandrel/driver.h"
#include "vandrel/rewrite.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host/program_info.h"

namespace {

constexpr const char *kProgramName = "vandrel";
constexpr const char *kLocalConfig = "rcs.rc";
constexpr const char *kEnvironmentOptions[] = {"RCSPATH", "RCSWORK", "LOGNAME"};
constexpr const char kUsage[] = "Usage: vandrel name ...\n";
constexpr const char kHelp[] =
    "Usage: vandrel name ...\n"
    "Rewrites archives in the old encrypted form into the marked form, in place.\n"
    "A name is an archive or a working file, mapped to its archive through rcs.rc\n"
    "and RCSPATH; \"--\" before the names lets one begin with \"-\".\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// The index of the first name: a leading "--" is dropped; any other
// argument that begins with "--" is an option vandrel does not have
// (0 after reporting it).  Other arguments, "-" ones too, are names.
int first_name(int argc, char *argv[])
{
    if (argc < 2 || std::strncmp(argv[1], "--", 2) != 0)
        return 1;
    if (argv[1][2] == '\0')
        return 2;
    vc_report(0, "unknown option \"%s\"", argv[1]);
    std::fputs(kUsage, stderr);
    return 0;
}

// How long a run waits for an archive that another run has open before it
// gives up on it, and how often it looks again meanwhile.
constexpr auto kBusyWait = std::chrono::seconds(5);
constexpr auto kBusyPoll = std::chrono::milliseconds(20);

// The archive is open in another run (denied to others, or locked).
bool open_busy(int status)
{
    return status == kVcCannotLock || (status == kVcCannotOpenArchive && vc_caller_system_error() == EBUSY);
}

// The file mode to give the converted archive: the library's answer when
// it has one, else read-only.
unsigned archive_mode(int handle)
{
    std::uint16_t mode = 0;
    if (vc_archive_info(handle, kVcInfoFileMode, &mode, sizeof mode) != kVcSuccess)
        return kVandrelDefaultMode;
    return mode;
}

// Classifies the archive and converts it when it is old-form; kRewriteBusy
// when another run had it open, without a word.
int classify_and_convert(const char *name, int remaining_count, char *later[])
{
    std::string archive_name, working_name;
    int handle = 0;
    int status =
        vc_open_archive(name, remaining_count, later, &archive_name, &working_name, &handle, kVcOpenUpdate);
    if (open_busy(status))
        return kRewriteBusy;
    switch (status) {
    case kVcSuccess:
        vc_report(0, "%s: Archive is not encrypted.", archive_name.c_str());
        vc_close_archive(handle);
        return 0;
    case kVcEncryptedFile:
        vc_report(0, "%s: Archive has new encryption format.", archive_name.c_str());
        vc_close_archive(handle);
        return 0;
    case kVcNotVcFile: {
        unsigned mode = archive_mode(handle);
        if (handle)
            vc_close_archive(handle);
        return rewrite_with_marker(archive_name, mode);
    }
    default:
        // A link on the way that the rule refused is named as such.
        if (!host_may_follow(name))
            return vc_report(0, "%s: %s", name, host_link_refusal());
        // A directory maps to no archive of its own.
        if (status == kVcArchiveMissing && host_is_dir(name))
            return vc_report(0, "%s: Opening archive: Is a directory", name);
        return vc_report(status, "%s: Opening archive", name);
    }
}

} // namespace

int convert_archive(const char *name, int remaining_count, char *later[])
{
    // Another run that has the archive open is converting it or looking at
    // it: wait for it, then look again, so that the archive is converted
    // and announced once and both runs succeed.
    const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
    for (;;) {
        int result = classify_and_convert(name, remaining_count, later);
        if (result != kRewriteBusy)
            return result;
        if (std::chrono::steady_clock::now() >= deadline) {
            vc_note_system_error(EBUSY);
            return vc_report(kVcCannotOpenArchive, "%s: Opening archive", name);
        }
        std::this_thread::sleep_for(kBusyPoll);
    }
}

int vandrel_main(int argc, char *argv[])
{
    if (int status = host_program_info(argc, argv, kProgramName, kHelp, stdout); status >= 0)
        return status;
    vc_set_program_name(kProgramName);
    int first = first_name(argc, argv);
    if (first == 0)
        return 1;
    if (argc <= first)
        return vc_report(0, "No files provided");
    if (vc_init() != kVcSuccess)
        return vc_report(0, "Bad init");
    vc_read_found_config(kLocalConfig);
    for (const char *variable : kEnvironmentOptions)
        if (const char *value = std::getenv(variable))
            vc_set_option(variable, value);

    int result = 0;
    for (int i = first; i < argc; ++i)
        if (argv[i][0] != '\0')
            result |= convert_archive(argv[i], argc - i - 1, argv + i + 1);
    vc_term();
    return result;
}
