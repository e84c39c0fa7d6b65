// Configuration files a program may obey.  A configuration file names
// programs to run and places to write, so one found in a tree that someone
// else controls is not taken on trust: only a regular file is read (a FIFO
// or a device could hold the run for ever), a symbolic link only under the
// rule of host/link.h, and a local file only when the running user or root
// owns it and nobody else may write it.  The system's own file is trusted
// as its place is.  A list of names to convert is trusted as a local
// configuration file is.
#ifndef HOST_TRUST_H
#define HOST_TRUST_H

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>

enum class host_config_kind { kSystem, kLocal };

// Opens a configuration file for reading.  Returns the stream, or nullptr
// with errno set; when the file exists but is not to be read, *why tells
// the reason (empty otherwise, for example for a missing file: ENOENT).
std::FILE *host_open_config(const char *name, host_config_kind kind, std::string *why);

// Why a file that steers the run (a local configuration file, a list of
// names) may not: "owned by another user" than the running user or root,
// or "writable by others" (group or others); nullptr when it may.
const char *host_distrust(const struct stat &st);

// The warning for a configuration file passed over: its name, then why.
constexpr char kHostConfigNotRead[] = "configuration file \"%s\" not read: %s";

// A local file found in the current directory (not named by the user) came
// with the tree, whoever owns it: a tree extracted by root is root's.  So
// a setting in it that names a program to run, or a place that leads out
// of the current directory, is not obeyed.  Why a setting of such a file
// is ignored, or nullptr when it is obeyed: key is the setting's name in
// lower case, value its text.
const char *host_found_setting_refusal(std::string_view key, std::string_view value);

// Reasons of host_found_setting_refusal, for settings that the readers
// check themselves (options configured for a program).
constexpr char kHostSettingRuns[] = "it names a program to run";
constexpr char kHostSettingLeaves[] = "it leads out of the current directory";
constexpr char kHostSettingLists[] = "it names files to convert";
constexpr char kHostSettingBound[] = "it lifts a bound on what a conversion may write";

// True when a place written in a setting (a path or a pattern, entries
// separated by ';') leads out of the current directory: an entry that is
// absolute (after a drive or a %v code) or that has a ".." component.
bool host_place_leaves(std::string_view value);

// The warning for a setting of a local file passed over: the setting, the
// file, why, and how to have it obeyed.
constexpr char kHostSettingIgnored[] = "setting \"%s\" in configuration file \"%s\" ignored: %s; to allow "
                                       "it, %s";
constexpr char kHostAllowNamed[] = "name the file with -Y, or put the setting in the system file or the "
                                   "environment";
constexpr char kHostAllowSystem[] = "put the setting in the system file or the environment";
// For a setting that no environment variable gives.
constexpr char kHostAllowFile[] = "name the file with -Y, or put the setting in the system file";
constexpr char kHostAllowSystemFile[] = "put the setting in the system file";

// True when an environment variable of the setting's name gives it too
// (RCSPATH, RCSDIR, RCSWORK).
bool host_setting_has_variable(std::string_view key);

#endif
