// Attaching and detaching the password of an archive handle.
#include "archive/cipher_password.h"

#include <cstring>

#include "archive/archive_text_stream.h"
#include "archive/crypt_key.h"
#include "archive/vc_record.h"
#include "archive/vc_status.h"

static_assert(VC_PARSE_ERROR == VC_PARSE_ERROR && VC_UNEXPECTED_EOF == VC_UNEXPECTED_EOF &&
                  VC_ARCHIVE_READ_ERROR == VC_ARCHIVE_READ_ERROR,
              "the reader's statuses are the library's");

namespace {

void forget_key(vc_archive &rec, int handle)
{
    crypt_key_release(handle);
    rec.key_present = false;
    if (rec.encrypted)
        rec.header_read = false;
}

// A deciphered admin section that does not parse means a wrong password;
// a stream that cannot be read keeps its own status.
int check_admin(vc_archive &rec, int handle)
{
    archive_header header;
    int status = archive_text_read_header(rec, handle, header, false);
    if (status == VC_PARSE_ERROR || status == VC_UNEXPECTED_EOF)
        return VC_INCORRECT_PASSWORD;
    if (status == VC_SUCCESS) {
        rec.header_read = true;
        rec.strict = header.strict;
    }
    return status;
}

} // namespace

int vc_attach_password(int handle, char *password)
{
    if (!password) {
        vc_instance *caller = vc_find_caller();
        return caller ? vc_set_status(caller, VC_INVALID_ARGUMENT) : VC_INVALID_CALLER;
    }
    vc_instance *inst = nullptr;
    int status = 0;
    vc_archive *rec = vc_caller_record(handle, &inst, &status);
    if (!rec) {
        cipher_wipe(password, std::strlen(password));
        return status;
    }
    forget_key(*rec, handle);
    status = crypt_key_make(handle, password);
    if (status != VC_SUCCESS)
        return vc_set_status(inst, status);
    rec->key_present = true;
    if (!rec->encrypted)
        return vc_set_status(inst, VC_SUCCESS);
    status = check_admin(*rec, handle);
    if (status != VC_SUCCESS)
        forget_key(*rec, handle);
    return vc_set_status(inst, status);
}

int vc_detach_password(int handle)
{
    vc_instance *inst = nullptr;
    int status = 0;
    vc_archive *rec = vc_caller_record(handle, &inst, &status);
    if (!rec)
        return status;
    forget_key(*rec, handle);
    return vc_set_status(inst, VC_SUCCESS);
}
