// Archive cipher: the DES-based password hash and the one-rotor stream
// cipher that enciphers the text of an encrypted archive byte by byte.
//
// A password is hashed with its own first two characters as salt; the 13
// characters of the hash key the rotor.  The rotor is its own inverse, so
// rotor_crypt both enciphers and deciphers.  Nothing is stored that could
// check a password: a wrong one shows only in that the deciphered text is
// no archive.
//
// Everything here is key material.  Callers keep it out of messages and
// logs and clear it with cipher_wipe when they are done with it; the
// routines below clear their own scratch state before they return.
//
// Rotor states:
//   made     make_rotor has filled t1/t2/t3, pos1 = pos2 = 0
//   running  rotor_crypt has advanced the counters by the bytes it handled
//   cleared  cipher_wipe over the whole record: all zero, no longer usable
#ifndef CODEC_CIPHER_H
#define CODEC_CIPHER_H

#include <cstddef>
#include <cstdint>

// Number of characters of a password hash, and the size of the buffer that
// holds it with its terminating NUL.
constexpr std::size_t kPasswordHashLength = 13;
constexpr std::size_t kPasswordHashSize = kPasswordHashLength + 1;

// Only this many password characters take part in the hash.
constexpr std::size_t kPasswordSignificant = 8;

// The 64 characters of the hash alphabet, in index order.
extern const char kHashAlphabet[];

// The hash: the two salt characters as given, then 11 alphabet characters,
// then a NUL.  The second salt character may itself be a NUL (a
// one-character password), so the text is 13 bytes, not a C string.
struct password_hash_text {
    char text[kPasswordHashSize];
};

// Index of c in kHashAlphabet (0 to 63), 64 for the NUL character and -1
// for any other character.
int hash_alphabet_index(char c);

// Hashes the first 8 characters of password with the first two characters
// of salt.  An empty salt has no second character to read: it is refused,
// out is cleared and the result is false.  Otherwise the result is true.
bool password_hash(const char *password, const char *salt, password_hash_text &out);

constexpr int kRotorSize = 256;

// One rotor: t1 a permutation of 0 to 255, t3 a reflector (an involution
// without fixed points), t2 the inverse of t1, and the two counters.
struct rotor_state {
    std::uint8_t t1[kRotorSize];
    std::uint8_t t3[kRotorSize];
    std::uint8_t t2[kRotorSize];
    std::uint8_t pos1;
    std::uint8_t pos2;
};
static_assert(sizeof(rotor_state) == 770, "rotor state is 770 bytes");

// Builds the rotor from the password and overwrites the password's
// characters with NUL bytes.  An empty password has no salt and is
// refused: the result is false and state is cleared.  True otherwise.
bool make_rotor(rotor_state &state, char *password);

// Enciphers or deciphers length bytes of buffer in place and advances the
// counters, so that consecutive calls continue one stream.
void rotor_crypt(rotor_state &state, unsigned char *buffer, std::size_t length);

// Sets the counters for the byte at the given offset from the first
// enciphered byte (for a writer that enciphers pieces at known offsets).
void rotor_seek(rotor_state &state, std::uint32_t offset);

// Overwrites size bytes at block with zero in a way the compiler may not
// drop, even when the block is about to be freed or go out of scope.
void cipher_wipe(void *block, std::size_t size);

#endif
