// Temporary files of the PVCS converter, tied to the clean-up registry.
#include "pvcs/pvcs_temp.h"

#include "common/cleanup.h"
#include "host/file.h"
#include "host/temp.h"

int pvcs_temp_create(std::string &name)
{
    name.clear();
    if (host_temp_name("p1", nullptr, &name) != 0) {
        name.clear();
        return -1;
    }
    cleanup_register(name);
    return 0;
}

void pvcs_temp_remove(std::string &name)
{
    if (name.empty())
        return;
    host_remove(name.c_str());
    cleanup_forget(name);
    name.clear();
}
