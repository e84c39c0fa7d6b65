#include "archive/vc_header.h"

#include "archive/archive_text_stream.h"
#include "archive/vc_status.h"

namespace {

// The reader's statuses in the terms of this call: a file that cannot be
// rewound is a read error; a deciphered text that does not parse means the
// password is wrong, as when the password was attached.
int header_status(const vc_archive &rec, int status)
{
    if (status == kVcArchiveSeekError)
        return kVcArchiveReadError;
    if (rec.encrypted && (status == kVcParseError || status == kVcUnexpectedEof))
        return kVcIncorrectPassword;
    return status;
}

} // namespace

int vc_read_header(vc_archive &rec, int handle)
{
    if (rec.header_read)
        return kVcSuccess;
    archive_header header;
    int status = header_status(rec, archive_text_read_header(rec, handle, header, false));
    if (status == kVcSuccess) {
        rec.header_read = true;
        rec.strict = header.strict;
    }
    return status;
}
