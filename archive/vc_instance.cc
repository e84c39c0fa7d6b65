/*
 * Holds the fixed table of caller slots and the status kept in each. A slot is found by comparing
 * its owner with the caller's identity, which is worked out anew on each lookup.
 */
#include "archive/vc_instance.h"

#include <array>
#include <unistd.h>

namespace {

std::array<VcInstance, kVcInstanceSlots> slots;
// Zero means that none was chosen, and the process id is used.
long chosen_identity = 0;

} // namespace

long vc_caller_identity()
{
    return chosen_identity ? chosen_identity : long(getpid());
}

void vc_set_caller_identity(long identity)
{
    chosen_identity = identity;
}

VcInstance *vc_find_caller()
{
    long me = vc_caller_identity();
    for (VcInstance &inst : slots)
        if (inst.in_use && inst.owner == me)
            return &inst;
    return nullptr;
}

// Does not look for a slot the caller already holds; vc_init releases that one first.
VcInstance *vc_take_slot()
{
    for (VcInstance &inst : slots) {
        if (!inst.in_use) {
            inst = VcInstance {};
            inst.in_use = true;
            inst.owner = vc_caller_identity();
            return &inst;
        }
    }
    return nullptr;
}

void vc_release_slot(VcInstance *inst)
{
    *inst = VcInstance {};
}

// Leaving out system_error stores 0, which clears a number kept earlier.
int vc_set_status(VcInstance *inst, int status, int system_error)
{
    if (inst) {
        inst->status = status;
        inst->system_error = system_error;
    }
    return status;
}

void vc_note_system_error(int errnum)
{
    if (VcInstance *inst = vc_find_caller())
        inst->system_error = errnum;
}

int vc_caller_system_error()
{
    VcInstance *inst = vc_find_caller();
    return inst ? inst->system_error : 0;
}
