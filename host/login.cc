/*
 * Answers each lookup with an empty name; a null or unknown kind falls through to the same result.
 */
#include "host/login.h"

#include <cstring>

std::string host_novell_login_name()
{
    return "";
}

std::string host_pcnfs_login_name()
{
    return "";
}

std::string host_network_login_name(const char *kind)
{
    if (kind && std::strcmp(kind, "novell") == 0)
        return host_novell_login_name();
    if (kind && std::strcmp(kind, "pcnfs") == 0)
        return host_pcnfs_login_name();
    return "";
}
