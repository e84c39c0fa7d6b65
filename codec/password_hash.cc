// The DES-based password hash: a block of 64 zero bits is enciphered 25
// times with the password as DES key, the salt exchanging entries of the
// expansion table, and the result is written in the 64-character alphabet.
//
// Bits are numbered as in the DES tables, 1 being the most significant bit
// of a block; a block of w bits is held right-aligned in a std::uint64_t.
#include "codec/cipher.h"

#include <cstring>

const char kHashAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

constexpr int kRounds = 16;
constexpr int kHashEncryptions = 25;
constexpr int kSaltBits = 12;

// Initial permutation.
constexpr std::uint8_t kInitialPerm[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7,
};

// Final permutation, the inverse of the initial one.
constexpr std::uint8_t kFinalPerm[64] = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25,
};

// Expansion of the 32-bit half block to 48 bits.
constexpr std::uint8_t kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};

// Permutation of the S-box outputs.
constexpr std::uint8_t kPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

// Permuted choice 1: the 56 key bits that are used, as C then D.
constexpr std::uint8_t kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

// Permuted choice 2: the 48 bits of a round key from C and D.
constexpr std::uint8_t kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// Left rotations of C and D before each round.
constexpr std::uint8_t kKeyShifts[kRounds] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// The eight S-boxes, each four rows of 16; the row is chosen by the outer
// two bits of the 6-bit input, the column by the inner four.
constexpr std::uint8_t kSBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};

// Everything one hash computes; cleared before the hash returns.
struct des_work {
    std::uint64_t salt_mask; // expansion bits 25 to 36 to exchange with 1 to 12
    std::uint64_t round_keys[kRounds]; // 48 bits each
    std::uint32_t left, right;
};

// Picks out_width bits of an in_width-bit value: output bit i (1-based,
// most significant first) is input bit table[i - 1].
std::uint64_t permute(std::uint64_t in, int in_width, const std::uint8_t *table, int out_width)
{
    std::uint64_t out = 0;
    for (int i = 0; i < out_width; ++i) {
        out = (out << 1) | ((in >> (in_width - table[i])) & 1);
    }
    return out;
}

// The expansion and the S-boxes followed by the permutation, looked up by
// byte and by 6-bit group instead of bit by bit; built once from the
// tables above.
struct round_table_set {
    std::uint64_t expansion[4][256]; // expansion of each byte of the half block
    std::uint32_t box_perm[8][64]; // P of S-box b's output in its place
};

round_table_set build_round_tables()
{
    round_table_set t {};
    for (int byte = 0; byte < 4; ++byte) {
        for (std::uint32_t v = 0; v < 256; ++v) {
            t.expansion[byte][v] = permute(v << (24 - 8 * byte), 32, kExpansion, 48);
        }
    }
    for (int box = 0; box < 8; ++box) {
        for (unsigned six = 0; six < 64; ++six) {
            unsigned row = ((six >> 4) & 2) | (six & 1);
            unsigned column = (six >> 1) & 0x0F;
            std::uint32_t placed = static_cast<std::uint32_t>(kSBoxes[box][row][column]) << (28 - 4 * box);
            t.box_perm[box][six] = static_cast<std::uint32_t>(permute(placed, 32, kPermutation, 32));
        }
    }
    return t;
}

const round_table_set &round_tables()
{
    static const round_table_set tables = build_round_tables();
    return tables;
}

std::uint32_t rotate28(std::uint32_t half, int count)
{
    return ((half << count) | (half >> (28 - count))) & 0x0FFFFFFF;
}

// The 64 key bits: each of the first 8 characters shifted left by one,
// NUL bytes after a shorter password.
std::uint64_t key_bits(const char *password)
{
    std::uint64_t key = 0;
    std::size_t i = 0;
    for (; i < kPasswordSignificant && password[i] != '\0'; ++i) {
        key = (key << 8) | ((static_cast<std::uint8_t>(password[i]) << 1) & 0xFF);
    }
    for (; i < kPasswordSignificant; ++i)
        key <<= 8;
    return key;
}

void make_round_keys(std::uint64_t key, des_work &work)
{
    std::uint64_t cd = permute(key, 64, kPermutedChoice1, 56);
    auto c = static_cast<std::uint32_t>(cd >> 28);
    auto d = static_cast<std::uint32_t>(cd & 0x0FFFFFFF);
    for (int round = 0; round < kRounds; ++round) {
        c = rotate28(c, kKeyShifts[round]);
        d = rotate28(d, kKeyShifts[round]);
        std::uint64_t joined = (static_cast<std::uint64_t>(c) << 28) | d;
        work.round_keys[round] = permute(joined, 56, kPermutedChoice2, 48);
    }
    cipher_wipe(&cd, sizeof cd);
    cipher_wipe(&c, sizeof c);
    cipher_wipe(&d, sizeof d);
}

// Salt value: idx(first) + 64 * idx(second) in 16 bits; for each of its
// bits 0 to 11 that is set, expansion entries i and i + 24 (0-based)
// change places.  That is the same as exchanging output bits i + 1 and
// i + 25 of the plain expansion, which is what the mask marks.
void apply_salt(const char *salt, des_work &work)
{
    int first = hash_alphabet_index(salt[0]);
    int second = hash_alphabet_index(salt[1]);
    auto value = static_cast<std::uint16_t>(first + 64 * second);
    work.salt_mask = 0;
    for (int i = 0; i < kSaltBits; ++i) {
        if ((value >> i) & 1)
            work.salt_mask |= std::uint64_t {1} << (23 - i);
    }
}

std::uint32_t feistel(std::uint32_t right, std::uint64_t round_key, std::uint64_t salt_mask)
{
    const round_table_set &t = round_tables();
    std::uint64_t expanded = t.expansion[0][right >> 24] | t.expansion[1][(right >> 16) & 0xFF] |
        t.expansion[2][(right >> 8) & 0xFF] | t.expansion[3][right & 0xFF];
    std::uint64_t exchange = ((expanded >> 24) ^ expanded) & salt_mask;
    expanded ^= exchange | (exchange << 24);
    std::uint64_t mixed = expanded ^ round_key;
    std::uint32_t out = 0;
    for (int box = 0; box < 8; ++box)
        out |= t.box_perm[box][(mixed >> (42 - 6 * box)) & 0x3F];
    return out;
}

// One DES encryption between the initial and the final permutation: the
// 16 rounds, then the halves exchanged back.  Encryptions in succession
// need no permutation between them, the final one undoing the initial.
void sixteen_rounds(des_work &work)
{
    for (int round = 0; round < kRounds; ++round) {
        std::uint32_t next = work.left ^ feistel(work.right, work.round_keys[round], work.salt_mask);
        work.left = work.right;
        work.right = next;
    }
    std::uint32_t held = work.left;
    work.left = work.right;
    work.right = held;
}

// Two salt characters, 11 characters of 6 bits each (the last holds the
// final 4 bits and two zero bits), a NUL.
void encode_result(const char *salt, std::uint64_t block, password_hash_text &out)
{
    out.text[0] = salt[0];
    out.text[1] = salt[1];
    for (int i = 0; i < 11; ++i) {
        int shift = 58 - 6 * i;
        unsigned six = shift >= 0 ? static_cast<unsigned>(block >> shift) & 0x3F
                                  : static_cast<unsigned>(block << -shift) & 0x3F;
        out.text[2 + i] = kHashAlphabet[six];
    }
    out.text[kPasswordHashLength] = '\0';
}

} // namespace

int hash_alphabet_index(char c)
{
    if (c == '\0')
        return 64;
    const char *found = std::strchr(kHashAlphabet, c);
    return found ? static_cast<int>(found - kHashAlphabet) : -1;
}

bool password_hash(const char *password, const char *salt, password_hash_text &out)
{
    if (salt[0] == '\0') {
        cipher_wipe(&out, sizeof out);
        return false;
    }
    des_work work;
    std::uint64_t key = key_bits(password);
    make_round_keys(key, work);
    cipher_wipe(&key, sizeof key);
    apply_salt(salt, work);
    std::uint64_t block = permute(0, 64, kInitialPerm, 64); // the zero block
    work.left = static_cast<std::uint32_t>(block >> 32);
    work.right = static_cast<std::uint32_t>(block);
    for (int i = 0; i < kHashEncryptions; ++i)
        sixteen_rounds(work);
    block = (static_cast<std::uint64_t>(work.left) << 32) | work.right;
    block = permute(block, 64, kFinalPerm, 64);
    encode_result(salt, block, out);
    cipher_wipe(&block, sizeof block);
    cipher_wipe(&work, sizeof work);
    return true;
}
