/*
 * Keeps a fixed table of slots and finds the caller's by comparing owners. The error notes look
 * the caller up anew on every call, so they land in the slot of whoever is calling at that moment.
 */
#include "archive/vc_instance.h"
#include "archive/vc_status.h"
#include "host/file.h"

#include <array>

namespace {

std::array<vc_instance, kVcInstanceSlots> slots;
// 0 means that none was chosen and the process id counts.
long chosen_identity = 0;

} // namespace

long vc_caller_identity()
{
    return chosen_identity ? chosen_identity : host_process_id();
}

void vc_set_caller_identity(long identity)
{
    chosen_identity = identity;
}

vc_instance *vc_find_caller()
{
    long me = vc_caller_identity();
    for (vc_instance &inst : slots)
        if (inst.in_use && inst.owner == me)
            return &inst;
    return nullptr;
}

// Does not look for a slot the caller already has, so an old one must be released first, as
// vc_init does.
vc_instance *vc_take_slot()
{
    for (vc_instance &inst : slots) {
        if (!inst.in_use) {
            inst = vc_instance {};
            inst.in_use = true;
            inst.owner = vc_caller_identity();
            return &inst;
        }
    }
    return nullptr;
}

void vc_release_slot(vc_instance *inst)
{
    *inst = vc_instance {};
}

int vc_set_status(vc_instance *inst, int status, int system_error)
{
    // Leaving system_error out stores 0, which wipes a number noted earlier.
    if (inst) {
        inst->status = status;
        inst->system_error = system_error;
    }
    return status;
}

void vc_note_system_error(int errnum)
{
    if (vc_instance *inst = vc_find_caller())
        inst->system_error = errnum;
}

int vc_caller_system_error()
{
    vc_instance *inst = vc_find_caller();
    return inst ? inst->system_error : 0;
}

namespace {

std::string *codec_error_of(vc_instance *inst, int code)
{
    if (!inst)
        return nullptr;
    if (code == kVcDecompressError)
        return &inst->decompress_error;
    if (code == kVcCompressError)
        return &inst->compress_error;
    return nullptr;
}

} // namespace

void vc_note_codec_error(int code, const char *text)
{
    if (std::string *kept = codec_error_of(vc_find_caller(), code))
        *kept = text ? text : "";
}

// The pointer holds only until the text is replaced or the slot released.
const char *vc_caller_codec_error(int code)
{
    std::string *kept = codec_error_of(vc_find_caller(), code);
    return kept ? kept->c_str() : "";
}
