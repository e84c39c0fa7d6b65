// Configuration files a program may obey.  A configuration file names
// programs to run and places to write, so one found in a tree that someone
// else controls is not taken on trust: only a regular file is read (a FIFO
// or a device could hold the run for ever), a symbolic link only under the
// rule of host/link.h, and a local file only when the running user or root
// owns it and nobody else may write it.  The system's own file is trusted
// as its place is.
#ifndef HOST_TRUST_H
#define HOST_TRUST_H

#include <cstdio>
#include <string>

enum class host_config_kind { system, local };

// Opens a configuration file for reading.  Returns the stream, or nullptr
// with errno set; when the file exists but is not to be read, *why tells
// the reason (empty otherwise, for example for a missing file: ENOENT).
std::FILE *host_open_config(const char *name, host_config_kind kind, std::string *why);

// The warning for a configuration file passed over: its name, then why.
constexpr char HOST_CONFIG_NOT_READ[] = "configuration file \"%s\" not read: %s";

#endif
