// Login names from the network clients.  The NetWare workstation shell and
// the PC-NFS client do not exist on this host, so both lookups give no name
// (the empty text), which the configuration treats as a failed lookup.
#ifndef HOST_LOGIN_H
#define HOST_LOGIN_H

#include <string>

std::string host_novell_login_name();
std::string host_pcnfs_login_name();
// The login name for a network kind ("novell", "pcnfs"; others give none).
std::string host_network_login_name(const char *kind);

#endif
