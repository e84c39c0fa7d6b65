// Tests of the password hash (against the host's crypt(3)) and the rotor.
#include "codec/cipher.h"

#include <crypt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The length is passed explicitly because the second salt character may be a NUL. A plain C string
// conversion would stop there and keep only one of the 13 characters.
std::string hash_string(const password_hash_text &hash)
{
    return std::string(hash.text, kPasswordHashLength);
}

// crypt returns a pointer to storage that its next call overwrites, so the result is copied at
// once. A null result becomes an empty string, which the length checks in the callers turn into a
// clear failure.
std::string host_crypt(const std::string &password, const std::string &salt)
{
    const char *result = crypt(password.c_str(), salt.c_str());
    return result ? std::string(result) : std::string();
}

char random_alphabet_char(std::mt19937 &rng)
{
    return kHashAlphabet[rng() % 64];
}

// Random password: the first two characters from the alphabet, the rest
// any byte but NUL (high bits included).
std::string random_password(std::mt19937 &rng)
{
    // The length runs from 2 to 12, so some passwords go past the eight significant characters.
    // The first two must come from the alphabet because the password also serves as its own salt
    // and the host's crypt gets the same two.
    std::size_t length = 2 + rng() % 11;
    std::string password;
    password += random_alphabet_char(rng);
    password += random_alphabet_char(rng);
    while (password.size() < length)
        password += static_cast<char>(1 + rng() % 255);
    return password;
}

TEST(PasswordHash, AlphabetIndex)
{
    // The expected indices follow the alphabet's order: '.' and '/' are 0 and 1, digits 2 to 11,
    // capitals 12 to 37 and small letters 38 to 63.
    EXPECT_EQ(hash_alphabet_index('.'), 0);
    EXPECT_EQ(hash_alphabet_index('/'), 1);
    EXPECT_EQ(hash_alphabet_index('0'), 2);
    EXPECT_EQ(hash_alphabet_index('A'), 12);
    EXPECT_EQ(hash_alphabet_index('a'), 38);
    EXPECT_EQ(hash_alphabet_index('z'), 63);
    EXPECT_EQ(hash_alphabet_index('\0'), 64);
    EXPECT_EQ(hash_alphabet_index('!'), -1);
    // Where char is signed this value is negative, so the case covers a lookup with an argument
    // below zero.
    EXPECT_EQ(hash_alphabet_index(static_cast<char>(0xE9)), -1);
}

TEST(PasswordHash, KnownValue)
{
    password_hash_text hash;
    ASSERT_TRUE(password_hash("tiger#42", "ti", hash));
    EXPECT_EQ(hash_string(hash), "tiBGm5AX2Pmlg");
    // hash_string stops after 13 characters, so the terminator needs its own check.
    EXPECT_EQ(hash.text[kPasswordHashLength], '\0');
}

TEST(PasswordHash, EqualsHostCryptForRandomPasswords)
{
    // The fixed seed makes each run use the same passwords, so the number in a failure message is
    // enough to find the case again.
    std::mt19937 rng(20261222);
    for (int i = 0; i < 300; ++i) {
        std::string password = random_password(rng);
        password_hash_text hash;
        // The whole password is given as the salt, of which only the first two characters count;
        // the host gets exactly those two.
        ASSERT_TRUE(password_hash(password.c_str(), password.c_str(), hash));
        std::string expected = host_crypt(password, password.substr(0, 2));
        ASSERT_EQ(expected.size(), kPasswordHashLength);
        EXPECT_EQ(hash_string(hash), expected) << "password number " << i;

        // The same password under an unrelated salt.
        std::string salt = {random_alphabet_char(rng), random_alphabet_char(rng)};
        ASSERT_TRUE(password_hash(password.c_str(), salt.c_str(), hash));
        EXPECT_EQ(hash_string(hash), host_crypt(password, salt)) << "password number " << i;
    }
}

// The NUL has index 64, and as second salt character it adds 64 * 64 = 4096, which is bit 12. Only
// bits 0 to 11 are used, so the salt acts like one ending in '.', whose index is 0.
TEST(PasswordHash, OneCharacterPasswordUsesNulAsSecondSaltCharacter)
{
    for (const char *p = kHashAlphabet; *p != '\0'; ++p) {
        std::string password(1, *p);
        password_hash_text hash;
        ASSERT_TRUE(password_hash(password.c_str(), password.c_str(), hash));
        std::string expected = host_crypt(password, password + ".");
        ASSERT_EQ(expected.size(), kPasswordHashLength);
        EXPECT_EQ(hash.text[0], *p);
        EXPECT_EQ(hash.text[1], '\0');
        // The texts differ at index 1, NUL here and '.' from the host, so only the 11 characters
        // after the salt are compared.
        EXPECT_EQ(hash_string(hash).substr(2), expected.substr(2)) << "password " << password;
    }
}

// Characters outside the alphabet count -1; the salt value is computed in
// 16 bits and only bits 0 to 11 are used: "!!" gives -65, whose low 12
// bits are those of "zy" (63 + 64 * 62).
TEST(PasswordHash, SaltOutsideAlphabetKeepsLowTwelveBits)
{
    password_hash_text hash;
    ASSERT_TRUE(password_hash("pw", "!!", hash));
    // A host crypt may refuse salt characters outside the alphabet, so it is given the valid salt
    // with the same low 12 bits.
    std::string expected = host_crypt("pw", "zy");
    EXPECT_EQ(hash.text[0], '!');
    EXPECT_EQ(hash.text[1], '!');
    EXPECT_EQ(hash_string(hash).substr(2), expected.substr(2));
}

TEST(PasswordHash, OnlyEightCharactersCount)
{
    password_hash_text short_hash, long_hash;
    ASSERT_TRUE(password_hash("abcdefgh", "ab", short_hash));
    ASSERT_TRUE(password_hash("abcdefghIJKLMN", "ab", long_hash));
    EXPECT_EQ(hash_string(short_hash), hash_string(long_hash));
}

TEST(PasswordHash, EmptySaltIsRefused)
{
    password_hash_text hash;
    // Filling the record with 'x' first ensures that the zeros found below were written by the
    // refused call.
    std::memset(&hash, 'x', sizeof hash);
    EXPECT_FALSE(password_hash("secret", "", hash));
    for (char c : hash.text)
        EXPECT_EQ(c, '\0');
}

// make_rotor overwrites the password, so it gets a writable copy, with the NUL that the iterator
// range leaves out. The check is an EXPECT because gtest's ASSERT macros return without a value
// and cannot be used in a function that returns one.
rotor_state rotor_from(const std::string &password)
{
    std::vector<char> buffer(password.begin(), password.end());
    buffer.push_back('\0');
    rotor_state state;
    EXPECT_TRUE(make_rotor(state, buffer.data()));
    return state;
}

TEST(Rotor, TablesAreAPermutationItsInverseAndAReflector)
{
    std::mt19937 rng(7);
    // The fixed entries cover one-character passwords, whose second salt character is the NUL, and
    // salt bytes outside the alphabet.
    std::vector<std::string> passwords = {"a", "z", "tiger#42", "\xe9t\xe9", "ab"};
    for (int i = 0; i < 50; ++i)
        passwords.push_back(random_password(rng));
    for (const std::string &password : passwords) {
        rotor_state state = rotor_from(password);
        std::vector<bool> seen(kRotorSize, false);
        for (int i = 0; i < kRotorSize; ++i) {
            // 256 entries without a repeat must take each value from 0 to 255 once, which makes t1
            // a permutation.
            EXPECT_FALSE(seen[state.t1[i]]);
            seen[state.t1[i]] = true;
            EXPECT_EQ(state.t2[state.t1[i]], i);
            EXPECT_NE(state.t3[i], i);
            EXPECT_EQ(state.t3[state.t3[i]], i);
        }
        EXPECT_EQ(state.pos1, 0);
        EXPECT_EQ(state.pos2, 0);
    }
}

TEST(Rotor, TwiceGivesBackTheInputAcrossPieces)
{
    std::mt19937 rng(11);
    // 70000 bytes is more than 256 * 256 = 65536, so both counters wrap to zero within the stream.
    std::vector<unsigned char> plain(70000);
    for (unsigned char &c : plain)
        c = static_cast<unsigned char>(rng());
    std::vector<unsigned char> data = plain;

    rotor_state encipher = rotor_from("round-trip");
    rotor_crypt(encipher, data.data(), data.size());
    EXPECT_NE(data, plain);

    rotor_state decipher = rotor_from("round-trip");
    std::size_t done = 0;
    // The pieces are 1, 4, 13, 40 and so on, up to a last one of 25719 bytes. Their borders fall
    // at offsets such as 5, 18 and 58, so the counters must carry over between calls in mid-turn.
    for (std::size_t piece = 1; done < data.size(); piece = piece * 3 + 1) {
        std::size_t n = std::min(piece, data.size() - done);
        rotor_crypt(decipher, data.data() + done, n);
        done += n;
    }
    EXPECT_EQ(data, plain);
}

TEST(Rotor, CountersAfterWholeTurns)
{
    struct test_case {
        std::size_t bytes;
        int pos1, pos2;
    };
    // pos1 is the byte count modulo 256 and pos2 the number of whole turns modulo 256: 300 = 256 +
    // 44 gives 44 and 1, and 65536 brings both back to 0.
    const test_case cases[] = {{1, 1, 0},         {255, 255, 0}, {256, 0, 1},        {300, 44, 1},
                               {65535, 255, 255}, {65536, 0, 0}, {65536 + 257, 1, 1}};
    for (const test_case &c : cases) {
        rotor_state state = rotor_from("counter");
        std::vector<unsigned char> data(c.bytes, 'x');
        rotor_crypt(state, data.data(), data.size());
        EXPECT_EQ(state.pos1, c.pos1) << c.bytes << " bytes";
        EXPECT_EQ(state.pos2, c.pos2) << c.bytes << " bytes";
    }
}

TEST(Rotor, SeekMatchesStreamOffset)
{
    std::vector<unsigned char> whole(1500, 'q');
    rotor_state state = rotor_from("seek");
    // The copy must be taken before rotor_crypt advances the counters; it keeps the same tables at
    // offset 0.
    rotor_state key = state;
    rotor_crypt(state, whole.data(), whole.size());

    std::vector<unsigned char> tail(whole.size() - 700, 'q');
    // 700 is 2 * 256 + 188, so the seek has to set both counters. With the same plain byte
    // everywhere, a match depends on the position alone.
    rotor_seek(key, 700);
    rotor_crypt(key, tail.data(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.begin() + 700));
}

TEST(Rotor, MakeRotorClearsThePassword)
{
    char password[] = "open sesame";
    // The length is taken before the call, since strlen would give 0 afterwards. All 11 characters
    // are checked, including those past the eight that enter the hash.
    std::size_t length = std::strlen(password);
    rotor_state state;
    ASSERT_TRUE(make_rotor(state, password));
    for (std::size_t i = 0; i < length; ++i)
        EXPECT_EQ(password[i], '\0');
}

TEST(Rotor, EmptyPasswordIsRefused)
{
    char password[] = "";
    rotor_state state;
    // The non-zero fill shows that a refused call clears the record itself.
    std::memset(&state, 0x55, sizeof state);
    EXPECT_FALSE(make_rotor(state, password));
    const auto *bytes = reinterpret_cast<const unsigned char *>(&state);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof state, [](unsigned char b) { return b == 0; }));
}

// Two digits make one byte, so "bc5f" gives 0xBC and 0x5F. An odd last digit is ignored, and stoi
// throws when a pair does not start with a hex digit.
std::vector<unsigned char> from_hex(const std::string &hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Ciphertext of 600 pseudo-random bytes under "tiger#42", computed apart
// from this code from the key set-up and the byte transformation.
TEST(Rotor, FixedVector)
{
    const std::string expected_hex =
        "bc5f42d48d84cfc80b06c67095a73208c4b6a79501456a9f48476ed0a0de69bbf4f78995dd12aae830b0365c9f4dd9d5"
        "e48903305542ae3c84e222d627d69b7cad21f1a6884944e7bb637d3248d9273241f1687f978f2c115a5d214e2f0e9969"
        "b4b1d540fae838236fffdd3e81402f24d3e63bdc35cd967a92eaf59bb261b3dea6b24221baacd51b21a9fec336d917fa"
        "2fd63df266826125cbc47f5fa70a978e8f70a9302b7faa9e6e4f3ad72a02ecc0b4b9178c8a445a647d2118ba9b22ca91"
        "bf88cad4e0f09ff9ce8b5346dee1fc91990addd98bc3e14c6718f97309088a67133903db25d12e6ef0011b4e0b1a0bfc"
        "523b4c5117725ffe9fe6e74f4f06b3d78ff1861c60b22333270dc5ea7218241429a2c60e080be3e3ee52907575332f65"
        "8a083f74303729503b80e0058521b70c6e77023d702517c1beaf18ba5a7bc9272c8fc3ac21dcdf695ce89ba088a8f947"
        "a00859ad2d4e025c2c30e8c71636e92cd3be034ab480831a844997fe67dfe39864459cce55af4fa977365b2893c3d123"
        "458d4e602f013f032f3072ebf4f9e4b767c82fb12fe5adf9bf6dfca509df845fb5c3b46b529440afd8afedd2103502a4"
        "355b35cc449c39b3eb6912182757fe488a7c0d5d855ba4d81c272330938ea2a9fd980290b0fa84f6309a6c37e29df79c"
        "9a27eb2460b14a89482c32599f007a1c6218481a52be3d5ba5dfe76305ea518ff39635a14d49f7df6406c399f5874918"
        "80c3694db469a28cf344e8690e4c3943962ce93cf8b546af0c1b35e5f828d398e3978d50cb5b7918f554452020a2f703"
        "d1816a246a418f4cc446bda258d8fed58c89bf9dbf135905";
    std::vector<unsigned char> data(600);
    std::uint32_t x = 1;
    for (unsigned char &c : data) {
        // Unsigned arithmetic wraps in a defined way and the mask keeps 31 bits, so the input is
        // the same on every host. Each byte is bits 16 to 23 of x: the first x is 1103527590,
        // which gives 0xC6. The 600 bytes take pos2 through 0, 1 and 2.
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        c = static_cast<unsigned char>(x >> 16);
    }
    rotor_state state = rotor_from("tiger#42");
    rotor_crypt(state, data.data(), data.size());
    EXPECT_EQ(data, from_hex(expected_hex));
}

TEST(CipherWipe, ClearsEveryByte)
{
    rotor_state state = rotor_from("wipe me");
    cipher_wipe(&state, sizeof state);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&state);
    // The check spans the whole record, so the two counters are covered along with the tables.
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof state, [](unsigned char b) { return b == 0; }));
}

} // namespace
