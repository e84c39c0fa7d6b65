// Clearing of key material that the optimiser may not remove as a dead
// store: the bytes are written through a volatile pointer, and an empty
// assembly statement that may read the block keeps the writes in place.
#include "codec/cipher.h"

void cipher_wipe(void *block, std::size_t size)
{
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(block);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
    __asm__ __volatile__("" : : "r"(block) : "memory");
}
