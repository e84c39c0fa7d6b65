// The VC library's option store: named options with the flags negated,
// enforced and system, and the worktoarch mapping entries, per instance.
//
// Configuration files hold one option per line, read whole however long;
// a line starting with "#" is a comment and blank lines are passed over.
// A line is [Enforce][No]name[=value], a "#" starting a trailing comment.
// Reading stops at the first bad line with status 28, the line number
// being kept in the instance's system-error field.
//
// The converters read the same files with their own reader
// (common/config.h): a different grammar (key = value lines, a program
// table) and one record per run rather than per instance, so the two
// readers share no code.
#ifndef ARCHIVE_VC_CONFIG_H
#define ARCHIVE_VC_CONFIG_H

#include "archive/vc_instance.h"

#include <string>
#include <string_view>

// Defaults used when an option is asked for and not configured.
constexpr const char *kVcDefaultRcsPath = "%v:%d/rcs/%f";
constexpr const char *kVcDefaultRcsWork = "";

// --- Operations on the caller's instance (status 8 when unregistered).

// Reads a configuration file into the store (entries not marked system).
// Returns 0, 208 (system error kept), 28 (line number kept) or 201.
int vc_read_config(const char *file);
// The same for a file found in the current directory rather than named by
// the user: it came with the tree, whoever owns it, so a setting in it
// that names a program to run or a place out of the current directory
// (rcspath = /etc/%f) is ignored with a warning.
int vc_read_found_config(const char *file);
// Sets an option; the name may carry the prefixes Enforce and No, and
// value may be null for a switch.  Returns 0, 29 for an enforced option,
// 28 for a malformed worktoarch entry, 56 for a missing name.
int vc_set_option(const char *name, const char *value);
// The option's value when configured and not empty, else dflt (also when
// the caller is not registered).
const char *vc_get_option(const char *name, const char *dflt);
// True when the option is on: configured and not negated, or, when not
// configured, asked for without the "No" prefix.
bool vc_test_option(const char *name);

// --- The same on a given instance, for the library's own modules.

void config_set_defaults(vc_instance &inst);
// found: the file was found in the current directory (vc_read_found_config);
// found_in names such a file, nullptr for others.
int config_read_file(vc_instance &inst, const char *file, unsigned extra_flags, bool found = false);
int config_parse_line(vc_instance &inst, std::string_view line, unsigned extra_flags,
                      const char *found_in = nullptr);
int config_set(vc_instance &inst, std::string_view name, const char *value, unsigned flags);
const char *config_get(const vc_instance &inst, std::string_view name, const char *dflt);
bool config_test(const vc_instance &inst, std::string_view name);

// The system-wide file: ROOTDIR (one trailing separator removed) followed
// by "/etc/rcs.rc", or "/etc/rcs.rc" when ROOTDIR is unset or empty.
std::string config_system_file();

#endif
