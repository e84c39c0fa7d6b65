#include "archive/vc_header.h"

#include "archive/archive_text_stream.h"
#include "archive/vc_status.h"

namespace {

// The reader's statuses in the terms of this call: a file that cannot be
// rewound is a read error; a deciphered text that does not parse means the
// password is wrong, as when the password was attached.
int header_status(const vc_archive &rec, int status)
{
    if (status == VC_ARCHIVE_SEEK_ERROR)
        return VC_ARCHIVE_READ_ERROR;
    if (rec.encrypted && (status == VC_PARSE_ERROR || status == VC_UNEXPECTED_EOF))
        return VC_INCORRECT_PASSWORD;
    return status;
}

} // namespace

int vc_read_header(vc_archive &rec, int handle)
{
    if (rec.header_read)
        return VC_SUCCESS;
    archive_header header;
    int status = header_status(rec, archive_text_read_header(rec, handle, header, false));
    if (status == VC_SUCCESS) {
        rec.header_read = true;
        rec.strict = header.strict;
    }
    return status;
}
