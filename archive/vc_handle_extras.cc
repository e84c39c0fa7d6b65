#include "archive/vc_handle_extras.h"

#include "archive/crypt_key.h"

// The key record of an encrypted archive is cleared and freed.
void vc_release_handle_extras(int handle)
{
    crypt_key_release(handle);
}
