// The table of key records, indexed by archive handle.  Each record lives
// on the heap only while a password is attached; the deleter clears it.
#include "archive/crypt_key.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "archive/vc_record.h"
#include "archive/vc_status.h"

namespace {

// Keeps one owning slot per handle and clears each record as it is freed, whether it is replaced,
// released or destroyed with the table.
struct clearing_delete {
    void operator()(crypt_key *key) const
    {
        cipher_wipe(key, sizeof *key);
        delete key;
    }
};

// Handle 1 uses slot 0, hence the handle - 1 in each access.
std::array<std::unique_ptr<crypt_key, clearing_delete>, kVcMaxHandles> keys;

bool valid_handle(int handle)
{
    return handle >= 1 && handle <= kVcMaxHandles;
}

} // namespace

int crypt_key_make(int handle, char *password)
{
    if (!valid_handle(handle) || password[0] == '\0') {
        cipher_wipe(password, std::strlen(password));
        return kVcInvalidArgument;
    }
    // Owned from the start, and null instead of an exception when memory runs out.
    std::unique_ptr<crypt_key, clearing_delete> key(new (std::nothrow) crypt_key);
    if (!key) {
        cipher_wipe(password, std::strlen(password));
        return kVcNoMemory;
    }
    make_rotor(key->key, password);
    crypt_key_restart(*key);
    // Replaces and clears any earlier record; the failures above leave that one in place.
    keys[handle - 1] = std::move(key);
    return kVcSuccess;
}

// The table keeps ownership: the pointer dies when the record is released or replaced.
crypt_key *crypt_key_find(int handle)
{
    return valid_handle(handle) ? keys[handle - 1].get() : nullptr;
}

// Without this, a second reading would go on from the counters where the first stopped.
void crypt_key_restart(crypt_key &key)
{
    std::memcpy(&key.working, &key.key, sizeof key.working);
}

// Harmless to repeat: an empty slot or a handle out of range changes nothing.
void crypt_key_release(int handle)
{
    if (valid_handle(handle))
        keys[handle - 1].reset();
}
