// The text forms of the configuration: user names and option strings.
#ifndef COMMON_OPTIONS_H
#define COMMON_OPTIONS_H

#include "common/config.h"

// Cleans a user name in place; returns it, or null when it cannot be one.
char *check_user_name(char *text);

// The option list of a configuration string ("-v -Fa" gives F(a), v).
option_list parse_option_string(const char *text);
// One option of such a list as a command line writes it after "-": the
// letter, then its value ("Fa").
std::string option_group(const config_option &opt);

#endif
