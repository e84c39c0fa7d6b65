// Encrypted archives read through handles: archives written by the real
// ci, enciphered with a password, in the marked form plain, LZW-compressed
// and gzip-compressed.
#include "archive/cipher_password.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/testing/cipher_archive.h"

namespace {

using namespace rcs_testing::cipher_fixture;
using rcs_testing::split_words;

// Drives the attach, read, detach and close calls on enciphered archives and checks the statuses
// and texts they give. The fixture starts the library before each test and ends it afterwards, and
// its helpers write the files, open them and read them whole. The tests go from the accepted forms
// through password wiping, key lifetime and plain archives to simultaneous streams and damaged
// input.
TEST_F(CipherArchive, MarkedFormsOpenWithTheRightPasswordOnly)
{
    // The marker itself stays in clear in front of the ciphertext.
    byte_vector marked = concat(kMarkerBytes, encipher(ci_archive(), kPassword));
    expect_password_rules(put("marked.txt", marked));

    // Compression is applied last, over marker and ciphertext together, so the marker appears only
    // once the file is expanded.
    byte_vector lzw = through(marked, {"compress", "-f", "-c"});
    ASSERT_FALSE(lzw.empty());
    expect_password_rules(put("lzw.txt", lzw));

    byte_vector gz = through(marked, {"gzip", "-n", "-c"});
    ASSERT_FALSE(gz.empty());
    expect_password_rules(put("gz.txt", gz));
}

TEST_F(CipherArchive, PasswordIsClearedAndEmptyOneRefused)
{
    int handle = 0;
    // Status 19 still yields a usable handle, which the password calls below need.
    ASSERT_EQ(open(put("m.txt", concat(kMarkerBytes, encipher(ci_archive(), kPassword))), &handle), 19);

    struct test_case {
        int handle;
        const char *password;
        int status;
    };
    // The cases share one handle and run in order: the right password must still work after an
    // empty and a wrong one were refused.
    const test_case cases[] = {
        {handle, "", kVcInvalidArgument},
        {0, kPassword, kVcInvalidHandle},
        {handle + 1, kPassword, kVcInvalidHandle},
        {handle, "wrong pw", kVcIncorrectPassword},
        {handle, kPassword, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const test_case &c = cases[i];
        // Each case gets a fresh zeroed buffer, because the attach destroys its contents; with the
        // unused tail already zero, the loop below can demand NUL in all 32 bytes.
        char buffer[32] = {};
        std::snprintf(buffer, sizeof buffer, "%s", c.password);
        EXPECT_EQ(vc_attach_password(c.handle, buffer), c.status) << "case " << i;
        for (char ch : buffer)
            EXPECT_EQ(ch, '\0');
    }
    // Null stands outside the table since there is no buffer to inspect.
    EXPECT_EQ(vc_attach_password(handle, nullptr), kVcInvalidArgument);
    EXPECT_EQ(vc_detach_password(0), kVcInvalidHandle);
}

TEST_F(CipherArchive, KeyRecordIsFreedWithTheHandle)
{
    int handle = 0;
    ASSERT_EQ(open(put("m.txt", concat(kMarkerBytes, encipher(ci_archive(), kPassword))), &handle), 19);
    ASSERT_EQ(attach(handle, kPassword), 0);
    // Shows that a record existed, so that the null after closing means it was freed.
    ASSERT_NE(crypt_key_find(handle), nullptr);
    ASSERT_EQ(vc_close_archive(handle), 0);
    EXPECT_EQ(crypt_key_find(handle), nullptr);

    // The second round reopens the same file and ends the whole library instead of closing the
    // handle; the record must go that way too.
    ASSERT_EQ(open(archive_path("m.txt"), &handle), 19);
    ASSERT_EQ(attach(handle, kPassword), 0);
    vc_term();
    EXPECT_EQ(crypt_key_find(handle), nullptr);
    // Started again because TearDown calls vc_term once more.
    ASSERT_EQ(vc_init(), 0);
}

// The attach succeeds without any check of the password, and the later reading must not run the
// plain text through the rotor.
TEST_F(CipherArchive, PasswordOnAPlainArchiveLeavesItsTextAlone)
{
    int handle = 0;
    ASSERT_EQ(open(put("p.txt", ci_archive()), &handle), 0);
    ASSERT_EQ(attach(handle, kPassword), 0);
    EXPECT_EQ(read_text(handle).status, 0);
}

// Each text stream holds its own expander: an LZW and a gzip archive read
// at once, a phase of one between phases of the other.
TEST_F(CipherArchive, TextStreamsOpenAtOnce)
{
    text_reading plain = plain_reading();
    ASSERT_EQ(plain.status, 0);
    byte_vector marked = concat(kMarkerBytes, encipher(ci_archive(), kPassword));
    const byte_vector forms[] = {through(marked, {"compress", "-f", "-c"}),
                                 through(marked, {"gzip", "-n", "-c"})};
    int handles[2] = {};
    archive_text_stream streams[2];
    archive_scanner scanners[2];
    archive_header headers[2];
    std::vector<std::string> texts[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(open(put("form" + std::to_string(i), forms[i]), &handles[i]), kVcEncryptedFile) << i;
        ASSERT_EQ(attach(handles[i], kPassword), 0) << i;
        vc_archive *rec = vc_record(*vc_find_caller(), handles[i]);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(archive_text_open(*rec, handles[i], streams[i]), 0) << i;
        archive_scanner_init(scanners[i], archive_text_source(streams[i]));
    }
    // Both headers are read before either set of texts, so the order is header 0, header 1, texts
    // 0, texts 1; state shared between the streams would spoil the comparison with the plain
    // reading.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(archive_read_header(scanners[i], headers[i]), 0) << i;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(archive_read_deltatexts(scanners[i], headers[i], collect_text, &texts[i]), 0) << i;
        EXPECT_EQ(texts[i], plain.texts) << i;
    }
    for (int i = 0; i < 2; ++i) {
        archive_text_close(streams[i]);
        EXPECT_EQ(vc_close_archive(handles[i]), 0);
    }
}

// Garbage after the marker, cut ciphertexts and damaged compressed streams
// give statuses; the right password on a cut text may pass the check of
// the admin section but the full reading then fails.
TEST_F(CipherArchive, BadInputGivesStatuses)
{
    byte_vector cipher = encipher(ci_archive(), kPassword);
    // A fixed seed gives the same garbage in every run, so a failure can be repeated.
    std::mt19937 rng(3);
    byte_vector garbage(400);
    for (unsigned char &c : garbage)
        c = static_cast<unsigned char>(rng());

    std::vector<std::pair<std::string, byte_vector>> marked = {{"garbage", concat(kMarkerBytes, garbage)}};
    for (std::size_t cut : {22, 40, 60, 100, 200, 300}) {
        // Makes sure each length really shortens the ciphertext and keeps the iterator range
        // valid.
        ASSERT_LT(cut, cipher.size());
        marked.push_back({"cut" + std::to_string(cut),
                          concat(kMarkerBytes, byte_vector(cipher.begin(), cipher.begin() + cut))});
    }
    for (const char *tool : {"compress -f -c ", "gzip -n -c "}) {
        byte_vector bytes = through(concat(kMarkerBytes, cipher), split_words(tool));
        ASSERT_FALSE(bytes.empty());
        // The explicit size_t values give the list a single element type, matching bytes.size() /
        // 2.
        for (std::size_t cut : {std::size_t {40}, std::size_t {100}, bytes.size() / 2}) {
            marked.push_back({std::string(tool) + "cut" + std::to_string(cut),
                              byte_vector(bytes.begin(), bytes.begin() + cut)});
        }
        byte_vector damaged = bytes;
        // The first 20 bytes stay intact; after them every seventh byte is altered, at offsets 20,
        // 27, 34 and so on.
        for (std::size_t i = 20; i < damaged.size(); i += 7)
            damaged[i] ^= 0x5A;
        marked.push_back({std::string(tool) + "damaged", damaged});
    }

    for (const auto &[label, bytes] : marked) {
        SCOPED_TRACE(label);
        int handle = 0;
        int opened = open(put("bad.txt", bytes), &handle);
        // The damage may already stop the opening; then no handle may be handed out, and there is
        // nothing to close.
        if (opened != kVcEncryptedFile) {
            EXPECT_EQ(handle, 0);
            continue;
        }
        int attached = attach(handle, kPassword);
        // Which status comes depends on where the damage lies: the admin section may survive, fail
        // to parse, or fail to expand.
        EXPECT_TRUE(attached == 0 || attached == kVcIncorrectPassword || attached == kVcDecompressError)
            << attached;
        // When the attach was refused, its own status stands in for the reading's, so the check of
        // the message text covers both ways of failing.
        int read = attached == 0 ? read_text(handle).status : attached;
        if (attached == 0) {
            EXPECT_NE(read, 0);
        }
        // The expander's failure is reported with its own text.
        if (read == kVcDecompressError) {
            char text[100];
            ASSERT_EQ(vc_status_text(kVcDecompressError, text, sizeof text), 0);
            EXPECT_STRNE(text, "");
        }
        // Only success is ruled out, since the expander may fail before the password can be
        // judged.
        EXPECT_NE(attach(handle, "wrong pw"), 0);
        EXPECT_EQ(vc_close_archive(handle), 0);
    }
}

} // namespace
