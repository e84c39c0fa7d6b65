/*
 * Builds the one configuration record of a run from the system file, the local or named file and
 * the environment, in that order. config_load resets the record, then read_file sends each line to
 * apply_keyword or apply_option_line; a later source generally replaces an earlier one, but
 * enforced options, rcsdir and the user name follow their own precedence. The archive path list is
 * kept outside the record and is filled along the way, with a default when nothing gave one.
 */
#include "common/config.h"
#include "common/options.h"

#include "common/archpath.h"
#include "common/cleanup.h"
#include "common/diag.h"
#include "common/rcfile.h"
#include "host/file.h"
#include "host/login.h"
#include "host/path.h"
#include "host/trust.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

const config_record *rcs_config = nullptr;

namespace {

config_record record;
int running_program = kProgNone;

struct option_name {
    const char *name;
    int default_value;
};
// The position of an entry is its config_option_index, so the order here must match that enum.
constexpr option_name kOptions[kOptCount] = {
    {"writeprotect", 1}, {"strictlocks", 0}, {"compress", 0}, {"keywordexpand", 1},
    {"addcr", 1},        {"rcscompat", 0},   {"encrypt", 0},  {"century", 1},
};

// Keys of the program table; the converters read only their own.
constexpr const char *kProgramKeys[kProgCount] = {
    "checkin", "checkout", "logreport", "admin", "clean", "diff", "merge", "tolmach", "birrow", nullptr,
};

constexpr const char *kNetworkKinds[] = {"none", "novell", "ibmpc", "pcnfs", "vines"};

constexpr const char kDefaultPattern[] = "%v%d/rcs/%f";
constexpr const char kSystemFile[] = "/etc/rcs.rc";
constexpr const char kLocalFile[] = "rcs.rc";

bool starts_with(const std::string &text, const char *prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string trimmed(const std::string &text)
{
    size_t b = 0, e = text.size();
    while (b < e && rc_space(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && rc_space(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

// The path list has to be emptied along with the record: rcsdir and RCSDIR take effect only when
// it is empty, so a list left by an earlier load would block them.
void reset_record()
{
    record = config_record();
    record.archive_path_pattern = kDefaultPattern;
    for (int i = 0; i < kOptCount; ++i)
        record.option_value[i] = kOptions[i].default_value;
    set_archive_path_list({});
}

// The list for an rcsdir value (or RCSDIR, in DOS spelling as rcspath
// is): the directory's rcs/ first, then the working file's own rcs/
// directory.
path_list rcsdir_list(const std::string &dir)
{
    path_entry first;
    first.dir_prefix = host_dos_path(dir) + "/rcs/";
    first.file_code = true;
    path_entry second;
    second.dir_code = true;
    second.dir_suffix = "/rcs/";
    second.file_code = true;
    return {first, second};
}

// Without a directory, only the second entry of rcsdir_list is of use: the working file's own rcs/
// directory.
path_list default_list()
{
    return {rcsdir_list("").back()};
}

// A user name if text can be one, cleaned.
bool clean_user_name(const std::string &text, std::string *name)
{
    // check_user_name gets a writable copy, and the result is taken up to its first null byte.
    // When it refuses the text, *name keeps its earlier value, so a bad LOGNAME leaves the
    // configured name in force.
    std::string copy = text;
    if (!check_user_name(copy.data()))
        return false;
    *name = copy.c_str();
    return true;
}

void place_diffpath(const std::string &value)
{
    std::string entry = "DIFFPATH=" + value;
    if (setenv("DIFFPATH", value.c_str(), 1) != 0)
        diag_system("cannot place \"%s\" in environment", entry.c_str());
}

void apply_network(const std::string &value)
{
    std::string kind = value;
    for (char &c : kind)
        c = static_cast<char>(rc_lower(static_cast<unsigned char>(c)));
    for (const char *known : kNetworkKinds)
        if (kind == known)
            record.network = kind;
}

// A count of bytes: digits, then optionally k, m or g (either case) for
// kibibytes, mebibytes or gibibytes.  False for anything else, for 0 and
// for a count past 2^62.
bool parse_byte_count(const std::string &text, int64_t *count)
{
    constexpr int64_t kMax = int64_t {1} << 62;
    int64_t n = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Testing before multiplying keeps n * 10 + digit at or below kMax, so the signed
        // arithmetic cannot overflow.
        if (n > (kMax - (text[i] - '0')) / 10)
            return false;
        n = n * 10 + (text[i] - '0');
    }
    if (i == 0)
        return false;
    int shift = 0;
    // Only one character may follow the digits. The units stand in pairs of cases, so "M" at
    // position 3 gives 3 / 2 = 1 and a shift of 20: "64M" is 67108864. The *unit test rejects a
    // null byte, which strchr finds at the end of units.
    if (i + 1 == text.size()) {
        const char *units = "kKmMgG";
        const char *unit = std::strchr(units, text[i]);
        if (!unit || !*unit)
            return false;
        shift = 10 * (1 + static_cast<int>(unit - units) / 2);
        ++i;
    }
    if (i != text.size() || n == 0 || n > (kMax >> shift))
        return false;
    *count = n << shift;
    return true;
}

int program_key_index(const std::string &key)
{
    for (int i = 0; i < kProgCount; ++i)
        if (kProgramKeys[i] && key == kProgramKeys[i])
            return i;
    return -1;
}

void warn_ignored(const std::string &setting, const char *file, const char *why)
{
    diag_config_warning(kHostSettingIgnored, setting.c_str(), file, why,
                        host_setting_has_variable(setting) ? kHostAllowNamed : kHostAllowFile);
}

// The options configured for a program, less those that a file found in
// the tree may not give: one that names a program to run (-R) or a list
// of files to convert (-F).
option_list found_options(const std::string &key, option_list options, const char *file)
{
    option_list kept;
    for (config_option &opt : options) {
        const char *why = opt.letter == 'R' ? kHostSettingRuns
            : opt.letter == 'F'             ? kHostSettingLists
                                            : nullptr;
        if (why)
            warn_ignored(key + " = -" + opt.letter, file, why);
        else
            kept.push_back(std::move(opt));
    }
    return kept;
}

// A found file is screened first, and a refused setting returns before it can touch the record.
// The archive path has two rules: rcspath replaces whatever list there is, while rcsdir counts
// only if the list is still empty, so rcspath in the system file wins over rcsdir in the local
// one.
void apply_keyword(const rc_line &line, const char *file, config_local source)
{
    const std::string &key = line.key, &value = line.value;
    if (source == config_local::kFound) {
        if (const char *why = host_found_setting_refusal(key, value)) {
            warn_ignored(key, file, why);
            return;
        }
        // The tree's own file may not let its archives rebuild more.
        if (key == "pvcstextlimit") {
            diag_config_warning(kHostSettingIgnored, key.c_str(), file, kHostSettingBound, kHostAllowFile);
            return;
        }
    }
    if (key == "logname") {
        clean_user_name(value, &record.user_name);
    } else if (key == "diffpath") {
        record.diff_path = value;
        place_diffpath(value);
    } else if (key == "diffbpath") {
        record.diffb_path = value;
    } else if (key == "logfile") {
        record.log_file = value;
    } else if (key == "logformat") {
        record.log_format = value;
    } else if (key == "rcswork") {
        record.work_pattern = value;
    } else if (key == "rcspath") {
        record.archive_path_pattern = value;
        set_archive_path_list(path_list_parse(file, value.c_str()));
    } else if (key == "rcsdir") {
        if (archive_path_list().empty())
            set_archive_path_list(rcsdir_list(value));
    } else if (key == "pvcstextlimit") {
        if (!parse_byte_count(value, &record.pvcs_text_limit))
            diag_config_warning("Bad value \"%s\" of \"%s\" ignored in file \"%s\"", value.c_str(),
                                key.c_str(), file);
    } else if (key == "network") {
        apply_network(value);
    } else if (starts_with(key, "worktoarch")) {
        // The character after the word separates it from the pattern.
        size_t skip = std::strlen("worktoarch") + 1;
        // With the key "worktoarch *.c", skip is 11 and the pattern is "*.c"; the bare word gives
        // an empty pattern.
        std::string pattern = key.size() > skip ? trimmed(key.substr(skip)) : "";
        record.worktoarch.push_back({pattern, value});
    } else if (int program = program_key_index(key); program >= 0) {
        option_list options = parse_option_string(value.c_str());
        if (source == config_local::kFound)
            options = found_options(key, std::move(options), file);
        // A later file's list replaces the earlier one whole, without merging. An empty list still
        // counts as configured, because the optional then holds a value.
        record.program_options[program] = std::move(options);
        record.program_options_file[program] = file;
    } else {
        diag_config_warning("\"=\" sign ignored after \"%s\" in file \"%s\"", key.c_str(), file);
    }
}

// Takes a line of the form [enforce][no]name: "enforcenocentury" loses its first 7 characters,
// then "no", and sets century to 0 for the rest of the load. The prefixes must come in this order,
// as each is looked for once.
void apply_option_line(const std::string &key, const char *file)
{
    std::string rest = key;
    bool enforce = starts_with(rest, "enforce");
    if (enforce)
        rest.erase(0, 7);
    int value = 1;
    if (starts_with(rest, "no")) {
        value = 0;
        rest.erase(0, 2);
    }
    int index = -1;
    for (int i = 0; i < kOptCount; ++i)
        if (rest == kOptions[i].name)
            index = i;
    if (index < 0) {
        diag_config_warning("Bad option \"%s\" ignored in file \"%s\"", rest.c_str(), file);
        return;
    }
    // These two depend on the program: for checkin, "compress" gives 1 and "nocompress" gives -1,
    // so an explicit refusal differs from the default 0; for other programs the value is 0 either
    // way.
    if (index == kOptCompress || index == kOptEncrypt)
        value = running_program == kProgCheckin ? (value ? 1 : -1) : 0;
    // The first enforced setting wins: the system file is read first, so "enforcestrictlocks"
    // there makes "nostrictlocks" in the local file do nothing.
    if (record.option_enforced[index])
        return;
    record.option_value[index] = value;
    if (enforce)
        record.option_enforced[index] = true;
}

void read_file(const char *path, host_config_kind kind, config_local source)
{
    std::string why;
    std::FILE *in = host_open_config(path, kind, &why);
    if (!in) {
        // A reason in why earns a warning, and a file that does not exist is passed over silently;
        // other open errors go to diag_system.
        if (!why.empty())
            diag_config_warning(kHostConfigNotRead, path, why.c_str());
        else if (errno != ENOENT)
            diag_system("cannot open file \"%s\"", path);
        return;
    }
    std::string text;
    while (rc_read_line(in, &text)) {
        rc_line line = rc_split_line(text);
        if (line.key.empty())
            continue;
        if (line.keyword())
            apply_keyword(line, path, source);
        else
            apply_option_line(line.key, path);
    }
    std::fclose(in);
}

// On entry the record holds only the name the local file gave, if any. That name wins; otherwise a
// valid network login name replaces the system file's name.
void settle_user_name(const std::string &system_name)
{
    if (!record.user_name.empty())
        return;
    record.user_name = system_name;
    std::string network_name = host_network_login_name(record.network.c_str());
    if (!network_name.empty())
        clean_user_name(network_name, &record.user_name);
}

// The environment is applied last and so overrides the files: a valid LOGNAME, RCSWORK and RCSPATH
// replace what was read. RCSDIR fills the path list only if it is still empty, and the default
// list comes after both.
void apply_environment()
{
    if (const char *logname = std::getenv("LOGNAME"))
        clean_user_name(logname, &record.user_name);
    if (record.user_name.empty())
        record.user_name = "unknown";
    if (const char *work = std::getenv("RCSWORK"))
        record.work_pattern = work;
    if (const char *path = std::getenv("RCSPATH")) {
        record.archive_path_pattern = path;
        set_archive_path_list(path_list_parse("rcspath", path));
    }
    const char *dir = std::getenv("RCSDIR");
    if (dir && archive_path_list().empty())
        set_archive_path_list(rcsdir_list(dir));
    if (archive_path_list().empty())
        set_archive_path_list(default_list());
}

// A -Y name must be a file that can be read as one: a directory or a
// device is refused as a missing file is (errno tells which).
bool usable_config_name(const char *name)
{
    struct stat st;
    if (host_stat(name, &st) != 0)
        return false;
    if (S_ISREG(st.st_mode))
        return true;
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
}

// ROOTDIR as the first call found it, and the result of the last call.
bool rootdir_taken = false;
std::string rootdir_copy;
std::string root_result;

} // namespace

// A relative path comes back as the same pointer. The prefix is fetched once, at the first
// absolute path (a leading backslash counts as one), and kept until root_path_reset. With the
// prefix "/alt", "/etc/rcs.rc" becomes "/alt/etc/rcs.rc".
const char *root_path(const char *path)
{
    if (path[0] != '/' && path[0] != '\\')
        return path;
    if (!rootdir_taken) {
        rootdir_taken = true;
        rootdir_copy = host_root_prefix();
    }
    if (rootdir_copy.empty())
        return path;
    root_result = rootdir_copy + path;
    return root_result.c_str();
}

void root_path_reset()
{
    rootdir_taken = false;
}

int config_value(config_option_index index)
{
    if (index < 0 || index >= kOptCount)
        return 0;
    return rcs_config ? record.option_value[index] : kOptions[index].default_value;
}

const char *config_program_key(int program)
{
    return program >= 0 && program < kProgCount ? kProgramKeys[program] : nullptr;
}

void config_load(const char *system_file, const char *local_file, config_local local, int program)
{
    running_program = program;
    reset_record();
    read_file(system_file, host_config_kind::kSystem, config_local::kNamed);
    // The system file's name is set aside and cleared, so that a name present after the next read
    // is known to come from the local file.
    std::string system_name = record.user_name;
    record.user_name.clear();
    if (local != config_local::kNone)
        read_file(local_file, host_config_kind::kLocal, local);
    settle_user_name(system_name);
    apply_environment();
    rcs_config = &record;
}

const char *config_options_file(int program)
{
    if (program < 0 || program >= kProgCount || !record.program_options[program])
        return nullptr;
    return record.program_options_file[program].c_str();
}

void config_check_named(char *name)
{
    host_take_as_given(name);
    if (!usable_config_name(name))
        diag_fatal(1, 1, "Could not open config. file specified with -Y");
}

const option_list *config_startup(int program, config_local local, const char *named)
{
    tzset();
    // Installed before any file is read, so a fatal error met while reading also removes
    // registered files.
    diag_set_abort_hook(cleanup_on_abort);
    std::string system_file = root_path(kSystemFile);
    config_load(system_file.c_str(), local == config_local::kNamed ? named : kLocalFile, local, program);
    // Under -O the system file has still been read and its other settings stand; only its program
    // options are withheld.
    if (local == config_local::kNone || program < 0 || program >= kProgCount ||
        !record.program_options[program])
        return nullptr;
    return &*record.program_options[program];
}
