#include "archive/vc_record.h"

#include "archive/vc_handle_extras.h"
#include "archive/vc_status.h"

#include <array>

namespace {

std::array<vc_archive, kVcMaxHandles> records;

} // namespace

vc_archive *vc_record(const vc_instance &inst, int handle)
{
    if (handle < 1 || handle > kVcMaxHandles)
        return nullptr;
    vc_archive &rec = records[handle - 1];
    return rec.in_use && rec.owner == inst.owner ? &rec : nullptr;
}

vc_archive *vc_caller_record(int handle, vc_instance **inst, int *status)
{
    *inst = vc_find_caller();
    if (!*inst) {
        *status = kVcInvalidCaller;
        return nullptr;
    }
    vc_archive *rec = vc_record(**inst, handle);
    if (!rec)
        *status = vc_set_status(*inst, kVcInvalidHandle);
    return rec;
}

int vc_store_record(vc_archive &&rec)
{
    for (int i = 0; i < kVcMaxHandles; ++i) {
        if (!records[i].in_use) {
            records[i] = std::move(rec);
            records[i].in_use = true;
            return i + 1;
        }
    }
    return 0;
}

void vc_free_record(int handle)
{
    vc_archive &rec = records[handle - 1];
    vc_release_handle_extras(handle);
    if (rec.stream)
        std::fclose(rec.stream);
    rec = vc_archive {};
}

void vc_free_records_of(const vc_instance &inst)
{
    for (int i = 0; i < kVcMaxHandles; ++i)
        if (records[i].in_use && records[i].owner == inst.owner)
            vc_free_record(i + 1);
}
