/*
 * Registers and unregisters the calling program. Registration takes a slot and fills it in order:
 * current directory, default options, the system option file, then the user name. Both ways out
 * free the caller's records before the slot, because releasing wipes it.
 */
#include "archive/vc_archive.h"
#include "archive/vc_config.h"
#include "archive/vc_instance.h"
#include "archive/vc_record.h"
#include "archive/vc_status.h"
#include "host/file.h"
#include "host/login.h"

#include <cctype>
#include <cerrno>

namespace {

// A NetWare name in the form with "=" keeps the part after the first "="
// up to the next ".", in upper case.
std::string netware_user(std::string name)
{
    // "CN=jdoe.sales" gives "JDOE"; a name without "=" is returned unchanged.
    std::size_t eq = name.find('=');
    if (eq != std::string::npos) {
        name = name.substr(eq + 1);
        name = name.substr(0, name.find('.'));
        for (char &c : name)
            c = char(std::toupper((unsigned char)c));
    }
    return name;
}

std::string login_name()
{
    std::string name = netware_user(host_novell_login_name());
    if (name.empty())
        name = host_pcnfs_login_name();
    return name;
}

} // namespace

int vc_init()
{
    // A repeated call starts afresh, so one caller does not end up holding two slots.
    if (vc_instance *old = vc_find_caller()) {
        vc_free_records_of(*old);
        vc_release_slot(old);
    }
    vc_instance *inst = vc_take_slot();
    if (!inst)
        return kVcSlotsInUse;
    inst->cwd = host_getcwd();
    if (inst->cwd.empty()) {
        // Without this a failed registration would keep the slot occupied.
        vc_release_slot(inst);
        return kVcNoCwd;
    }
    config_set_defaults(*inst);
    config_read_file(*inst, config_system_file().c_str(), kVcOptSystem);
    inst->user = login_name();
    return vc_set_status(inst, kVcSuccess);
}

int vc_term()
{
    vc_instance *inst = vc_find_caller();
    if (!inst)
        return kVcInvalidCaller;
    vc_free_records_of(*inst);
    vc_release_slot(inst);
    return kVcSuccess;
}
