// The fixture of the tests of encrypted archives read through handles: an
// archive written by the real ci (three revisions, "@" in a log and a
// text), its enciphered forms, and reading its whole text through a handle
// with and without the password.  Used by the archive library's tests and
// by vandrel's, which convert old-form archives first.
#ifndef ARCHIVE_TESTING_CIPHER_ARCHIVE_H
#define ARCHIVE_TESTING_CIPHER_ARCHIVE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_text.h"
#include "archive/archive_text_stream.h"
#include "archive/cipher_password.h"
#include "archive/crypt_key.h"
#include "archive/vc_archive.h"
#include "archive/vc_record.h"
#include "archive/vc_status.h"
#include "codec/cipher.h"
#include "format/marker.h"
#include "testing/needs_tool.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace rcs_testing {

namespace cipher_fixture {

namespace fs = std::filesystem;

using byte_vector = std::vector<unsigned char>;

inline constexpr char kPassword[] = "s3cret!x";

inline byte_vector read_file(const fs::path &path)
{
    return read_bytes(path);
}

// What a filter program writes for bytes on its standard input.
inline byte_vector through(const byte_vector &bytes, const std::vector<std::string> &filter)
{
    run_options o;
    o.input = std::string(bytes.begin(), bytes.end());
    std::string out = run_program(filter, o).out;
    return byte_vector(out.begin(), out.end());
}

// An archive of three revisions (1.1, 1.2 and the branch revision
// 1.1.1.1), with "@" in a log and a text, written by ci; made once.
inline const byte_vector &ci_archive()
{
    static const byte_vector archive = [] {
        scratch_dir dir("cipher");
        std::string script = "printf 'line one\\nline two\\n' > f.txt"
                             " && ci -q '-t-the description' -mfirst -u f.txt"
                             " && co -q -l f.txt && printf 'line @ three\\n' >> f.txt"
                             " && ci -q '-msecond @ log' -u f.txt"
                             " && co -q -l -r1.1 f.txt && printf 'on a branch\\n' >> f.txt"
                             " && ci -q -r1.1.1 -mbranch -u f.txt";
        byte_vector bytes;
        if (run_program({"/bin/sh", "-c", script}, in_dir(dir.path())).status == 0)
            bytes = read_file(dir / "f.txt,v");
        return bytes;
    }();
    return archive;
}

inline byte_vector encipher(byte_vector bytes, const char *password)
{
    std::string copy = password;
    rotor_state rotor;
    EXPECT_TRUE(make_rotor(rotor, copy.data()));
    rotor_crypt(rotor, bytes.data(), bytes.size());
    return bytes;
}

inline byte_vector concat(const byte_vector &a, const byte_vector &b)
{
    byte_vector out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

inline const byte_vector kMarkerBytes(kEncryptMarker, kEncryptMarker + kEncryptMarkerLength);

struct text_reading {
    int status = 0;
    archive_header header;
    std::vector<std::string> texts;
};

inline int collect_text(void *context, const archive_delta_text &text)
{
    static_cast<std::vector<std::string> *>(context)->push_back(text.revision + ":" + text.log + text.text);
    return 0;
}

class CipherArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        NEEDS_TOOLS("ci", "compress");
        ASSERT_FALSE(ci_archive().empty()) << "ci could not make the fixture archive";
        fs::create_directory(dir_ / "rcs");
        ASSERT_EQ(vc_init(), 0);
    }
    void TearDown() override { vc_term(); }

    fs::path archive_path(const std::string &name) { return dir_ / "rcs" / name; }

    fs::path put(const std::string &name, const byte_vector &bytes)
    {
        fs::path path = archive_path(name);
        write_file(path, bytes);
        return path;
    }

    // Opens the archive for reading; the handle is 0 unless the status is 0
    // or 19.
    int open(const fs::path &path, int *handle)
    {
        char archive_name[256];
        char working_name[256];
        return vc_open_archive(path.c_str(), 0, nullptr, archive_name, sizeof archive_name, working_name,
                               sizeof working_name, handle, kVcOpenRead);
    }

    int attach(int handle, const char *password)
    {
        std::string copy = password;
        return vc_attach_password(handle, copy.data());
    }

    int info(int handle)
    {
        std::uint16_t mode = 0;
        return vc_archive_info(handle, kVcInfoFileMode, &mode, sizeof mode);
    }

    // The whole text through the handle: header, deltatexts, structure.
    text_reading read_text(int handle)
    {
        text_reading result;
        vc_archive *rec = vc_record(*vc_find_caller(), handle);
        if (!rec) {
            result.status = kVcInvalidHandle;
            return result;
        }
        archive_text_stream stream;
        result.status = archive_text_open(*rec, handle, stream);
        if (result.status != 0)
            return result;
        archive_scanner scanner;
        archive_scanner_init(scanner, archive_text_source(stream));
        result.status = archive_read_header(scanner, result.header);
        if (result.status == 0) {
            result.status = archive_read_deltatexts(scanner, result.header, collect_text, &result.texts);
        }
        archive_text_close(stream);
        return result;
    }

    // What the plain ci archive reads as.
    text_reading plain_reading()
    {
        int handle = 0;
        fs::path path = put("plain.txt", ci_archive());
        EXPECT_EQ(open(path, &handle), 0);
        text_reading result = read_text(handle);
        vc_close_archive(handle);
        return result;
    }

    // Right password: the text parses and equals the plain reading; wrong
    // and no password: 21.
    void expect_password_rules(const fs::path &path)
    {
        SCOPED_TRACE(path.filename().string());
        text_reading plain = plain_reading();
        ASSERT_EQ(plain.status, 0);

        int handle = 0;
        ASSERT_EQ(open(path, &handle), kVcEncryptedFile);
        EXPECT_EQ(info(handle), kVcIncorrectPassword);
        EXPECT_EQ(read_text(handle).status, kVcIncorrectPassword);

        EXPECT_EQ(attach(handle, "wrong pw"), kVcIncorrectPassword);
        EXPECT_EQ(crypt_key_find(handle), nullptr);
        EXPECT_EQ(info(handle), kVcIncorrectPassword);

        ASSERT_EQ(attach(handle, kPassword), 0);
        EXPECT_EQ(info(handle), 0);
        text_reading read = read_text(handle);
        ASSERT_EQ(read.status, 0);
        EXPECT_EQ(read.header.head, "1.2");
        EXPECT_TRUE(read.header.strict);
        EXPECT_EQ(read.header.deltas.size(), 3u);
        EXPECT_EQ(read.header.desc, "the description\n");
        EXPECT_EQ(read.texts, plain.texts);
        // A second reading starts from counter 0 again.
        EXPECT_EQ(read_text(handle).texts, plain.texts);

        EXPECT_EQ(attach(handle, "wrong pw"), kVcIncorrectPassword);
        EXPECT_EQ(read_text(handle).status, kVcIncorrectPassword);
        ASSERT_EQ(attach(handle, kPassword), 0);
        EXPECT_EQ(vc_detach_password(handle), 0);
        EXPECT_EQ(info(handle), kVcIncorrectPassword);
        EXPECT_EQ(vc_close_archive(handle), 0);
    }

    scratch_dir scratch_ {"cipher"};
    fs::path dir_ = scratch_.path();
};

} // namespace cipher_fixture

} // namespace rcs_testing

#endif
