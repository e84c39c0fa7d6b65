// Key records of encrypted archives, one per archive handle.
//
// A record holds the rotor made once from the password (the key copy,
// counters 0) and the working copy that deciphers or enciphers the archive
// text; the working copy is set from the key copy whenever reading or
// writing of the text begins.  Records are secret: they are never shown,
// and they are cleared before their memory is given back.
#ifndef ARCHIVE_CRYPT_KEY_H
#define ARCHIVE_CRYPT_KEY_H

#include "codec/cipher.h"

struct crypt_key {
    rotor_state key;
    rotor_state working;
};
static_assert(sizeof(crypt_key) == 1540, "key record is 1540 bytes");

// Makes the key record of handle from password, replacing one it had; the
// password's characters are overwritten with NUL bytes in every case.
// Returns 0; 56 with no record made for an empty password (it has no salt
// to hash with) or a handle outside 1 to 100; 201 when memory runs out.
int crypt_key_make(int handle, char *password);

// The handle's key record, or null when it has none.
crypt_key *crypt_key_find(int handle);

// Sets the working copy from the key copy (counters 0).
void crypt_key_restart(crypt_key &key);

// Clears and frees the handle's key record; nothing when it has none.
// Called when the handle is closed and when its password is detached.
void crypt_key_release(int handle);

#endif
