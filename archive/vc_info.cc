/*
 * Answers questions about an open archive, for now only its file mode, and leaves the outcome as
 * the caller's last status.
 */
#include "archive/vc_archive.h"
#include "archive/vc_header.h"
#include "archive/vc_record.h"
#include "archive/vc_status.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned kWriteBits = 0222;

} // namespace

int vc_archive_info(int handle, int request, void *answer, std::size_t answer_size)
{
    vc_instance *inst = nullptr;
    int status = 0;
    vc_archive *rec = vc_caller_record(handle, &inst, &status);
    if (!rec)
        return status;
    if (request != kVcInfoFileMode)
        return vc_set_status(inst, kVcInvalidRequest);
    if (!answer || answer_size < sizeof(std::uint16_t))
        return vc_set_status(inst, kVcBufferTooSmall);
    // The strict flag tested below comes from the admin section, so that is read before the mode
    // is built.
    if (int status = vc_read_header(*rec, handle))
        return vc_set_status(inst, status);
    std::uint16_t mode = std::uint16_t(rec->status.st_mode & 07777);
    // Strict locking takes the write bits away: 0644 becomes 0444.
    if (rec->strict)
        mode &= std::uint16_t(~kWriteBits);
    std::memcpy(answer, &mode, sizeof mode);
    return vc_set_status(inst, kVcSuccess);
}
