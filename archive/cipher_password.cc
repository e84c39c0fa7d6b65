// Attaching and detaching the password of an archive handle.
#include "archive/cipher_password.h"

#include <cstring>

#include "archive/archive_text_stream.h"
#include "archive/crypt_key.h"
#include "archive/vc_record.h"
#include "archive/vc_status.h"

// Ties a handle's password to its key record and to the flags of its archive record. Attaching
// drops the old key, makes a new one and, for an encrypted archive, tries it on the admin section;
// failing there drops the new key too. Detaching is the first of these steps alone.
static_assert(kVcParseError == kVcParseError && kVcUnexpectedEof == kVcUnexpectedEof &&
                  kVcArchiveReadError == kVcArchiveReadError,
              "the reader's statuses are the library's");

namespace {

// An encrypted archive's header depends on the key, so it must be read again once the key is gone;
// a plain archive's header stays valid.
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
    if (status == kVcParseError || status == kVcUnexpectedEof)
        return kVcIncorrectPassword;
    if (status == kVcSuccess) {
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
        return caller ? vc_set_status(caller, kVcInvalidArgument) : kVcInvalidCaller;
    }
    vc_instance *inst = nullptr;
    int status = 0;
    vc_archive *rec = vc_caller_record(handle, &inst, &status);
    if (!rec) {
        // crypt_key_make, which otherwise wipes the password, is not reached on this path.
        cipher_wipe(password, std::strlen(password));
        return status;
    }
    // The old key goes first, so even a refused empty password leaves the handle with none.
    forget_key(*rec, handle);
    status = crypt_key_make(handle, password);
    if (status != kVcSuccess)
        return vc_set_status(inst, status);
    rec->key_present = true;
    // A plain archive has nothing to test the password against, so any non-empty one is accepted.
    if (!rec->encrypted)
        return vc_set_status(inst, kVcSuccess);
    status = check_admin(*rec, handle);
    // Read errors drop the key as well, not just status 21.
    if (status != kVcSuccess)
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
    return vc_set_status(inst, kVcSuccess);
}
