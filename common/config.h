// Configuration of the converters: the rcs.rc files (system-wide under
// ROOTDIR, then the local one or the -Y file) and the environment, read
// once at start-up into one record that the rest of the run reads.
//
// The archive library has a configuration reader of its own
// (archive/vc_config.h) for the same files.  The two stay apart on purpose:
// they serve different programs (the converters here, vandrel and other
// library callers there), read different grammars (key = value lines with
// a fixed option table and a program table here; [Enforce][No]name[=value]
// entries kept per library instance there) and treat comments and bad
// lines differently.
#ifndef COMMON_CONFIG_H
#define COMMON_CONFIG_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Options of the option table, indexes into config_record::option_value.
enum config_option_index {
    kOptWriteprotect = 0,
    kOptStrictlocks = 1,
    kOptCompress = 2,
    kOptKeywordexpand = 3,
    kOptAddcr = 4,
    kOptRcscompat = 5,
    kOptEncrypt = 6,
    kOptCentury = 7,
    kOptCount = 8,
};

// Programs of the program table; each has its key for default options.
enum config_program_index {
    kProgCheckin = 0,
    kProgCheckout = 1,
    kProgLogreport = 2,
    kProgAdmin = 3,
    kProgClean = 4,
    kProgDiff = 5,
    kProgMerge = 6,
    kProgTolmach = 7,
    kProgBirrow = 8,
    kProgNone = 9,
    kProgCount = 10,
};

// One default option: a letter and an optional value.
struct config_option {
    char letter = 0;
    std::optional<std::string> value;
};

// Options in list order: the option written last in a configuration
// string comes first, so applying them front to back applies the last
// one first.
using option_list = std::vector<config_option>;

struct worktoarch_entry {
    std::string pattern;
    std::string archive;
};

// The configuration record.  Texts are empty when absent.
struct config_record {
    std::string user_name; // "unknown" when nothing sets it
    std::string archive_path_pattern; // as written; default "%v%d/rcs/%f"
    std::string work_pattern;
    std::string diff_path;
    std::string diffb_path;
    std::string network;
    std::string log_file;
    std::string log_format;
    int64_t pvcs_text_limit = 0; // birrow's bound of one archive's rebuilt texts; 0: the default
    std::vector<worktoarch_entry> worktoarch;
    int option_value[kOptCount] = {};
    bool option_enforced[kOptCount] = {};
    std::optional<option_list> program_options[kProgCount];
    std::string program_options_file[kProgCount]; // the file that configured them
};

// The record of the run; null before config_startup.
extern const config_record *rcs_config;

// The value of one option of the record (its default before start-up).
int config_value(config_option_index index);

// The configuration file that gave the options of config_startup's list
// (for messages about them), or null when none did.
const char *config_options_file(int program);

// How the local file is read: not at all (-O); as found in the current
// directory, where settings that name a program to run, files to convert
// or a place out of the current directory are ignored with a warning (the
// tree brought the file, whoever owns it); or as named with -Y, whose
// settings are obeyed as the system file's are.
enum class config_local { kNone, kFound, kNamed };

// Start-up, once the command line was read (common/frontend.h): reads the
// system file "/etc/rcs.rc" through root_path, the local file as local
// says (named: the file the -Y option named), applies the environment and
// builds the archive path list.  Returns the option list configured for
// the program, or null under -O or when the files configure none.
const option_list *config_startup(int program, config_local local, const char *named);

// Takes the name a -Y option gives (as host_take_as_given does); a name
// that is not of a file that can be read as one is fatal.
void config_check_named(char *name);

// Reads configuration from the named files onto a fresh record, as the
// start-up does after its pre-scan (system file, then the local file
// unless none), then the environment.  Exposed for tests.
void config_load(const char *system_file, const char *local_file, config_local local, int program);

// path with ROOTDIR in front when path is absolute and ROOTDIR is set.
// The result lives in a buffer that the next call reuses.
const char *root_path(const char *path);
// Forgets the copy of ROOTDIR taken on the first call (tests only).
void root_path_reset();

// The key words of the program table (index 0 to 8; none for 9).
const char *config_program_key(int program);

#endif
