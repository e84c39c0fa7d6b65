// The one-rotor stream cipher of encrypted archives: a permutation t1, its
// inverse t2 and a reflector t3 between them, stepped by two counters.
// Keyed by the 13 characters of the password's hash.
#include "codec/cipher.h"

#include <cstring>

namespace {

// Generator of the key set-up: seed, multiplier and modulus.
constexpr std::int32_t kSeedStart = 123;
constexpr std::int32_t kMultiplier = 5;
constexpr std::int32_t kModulus = 65521;

// Signed 32-bit arithmetic that wraps, done in unsigned to stay defined.
std::int32_t wrap_mul_add(std::int32_t a, std::int32_t b, std::int32_t c)
{
    auto product = static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b);
    return static_cast<std::int32_t>(product + static_cast<std::uint32_t>(c));
}

// Pairs n with a free entry below it, starting the search at the 8 bits
// of r above its lowest byte.
void pair_reflector(rotor_state &state, int n, std::int32_t r)
{
    int g = ((r >> 8) & 0xFF) % n;
    while (state.t3[g] != 0)
        g = (g + 1) % n;
    state.t3[g] = static_cast<std::uint8_t>(n);
    state.t3[n] = static_cast<std::uint8_t>(g);
}

void shuffle(rotor_state &state, const password_hash_text &hash)
{
    std::int32_t seed = kSeedStart;
    for (std::size_t i = 0; i < kPasswordHashLength; ++i) {
        seed = wrap_mul_add(seed, static_cast<std::int8_t>(hash.text[i]), static_cast<std::int32_t>(i));
    }
    for (int n = kRotorSize - 1; n >= 0; --n) {
        std::int32_t k = static_cast<std::int8_t>(hash.text[(kRotorSize - 1 - n) % kPasswordHashLength]);
        seed = wrap_mul_add(seed, kMultiplier, k);
        std::int32_t r = seed % kModulus;
        int other = (r & 0xFF) % (n + 1);
        std::uint8_t held = state.t1[n];
        state.t1[n] = state.t1[other];
        state.t1[other] = held;
        // t3[0] is always paired by the time n reaches 0: the entries left
        // free below n + 1 are even in number.
        if (state.t3[n] == 0)
            pair_reflector(state, n, r);
    }
    cipher_wipe(&seed, sizeof seed);
}

} // namespace

bool make_rotor(rotor_state &state, char *password)
{
    cipher_wipe(&state, sizeof state);
    std::size_t length = std::strlen(password);
    if (length == 0)
        return false;
    password_hash_text hash;
    password_hash(password, password, hash);
    cipher_wipe(password, length);
    for (int i = 0; i < kRotorSize; ++i)
        state.t1[i] = static_cast<std::uint8_t>(i);
    shuffle(state, hash);
    cipher_wipe(&hash, sizeof hash);
    for (int i = 0; i < kRotorSize; ++i)
        state.t2[state.t1[i]] = static_cast<std::uint8_t>(i);
    return true;
}

void rotor_crypt(rotor_state &state, unsigned char *buffer, std::size_t length)
{
    unsigned pos1 = state.pos1;
    unsigned pos2 = state.pos2;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned c = buffer[i];
        unsigned through = state.t1[(c + pos1) & 0xFF];
        unsigned reflected = state.t3[(through + pos2) & 0xFF];
        buffer[i] = static_cast<unsigned char>(state.t2[(reflected - pos2) & 0xFF] - pos1);
        pos1 = (pos1 + 1) & 0xFF;
        if (pos1 == 0)
            pos2 = (pos2 + 1) & 0xFF;
    }
    state.pos1 = static_cast<std::uint8_t>(pos1);
    state.pos2 = static_cast<std::uint8_t>(pos2);
}

void rotor_seek(rotor_state &state, std::uint32_t offset)
{
    state.pos1 = static_cast<std::uint8_t>(offset & 0xFF);
    state.pos2 = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
}
