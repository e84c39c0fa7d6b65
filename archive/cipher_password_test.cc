// Encrypted archives read through handles: archives written by the real
// ci, enciphered with a password, in the marked form plain, LZW-compressed
// and gzip-compressed, and old-form archives converted by vandrel.
#include "archive/cipher_password.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_text.h"
#include "archive/archive_text_stream.h"
#include "archive/crypt_key.h"
#include "archive/vc_archive.h"
#include "archive/vc_record.h"
#include "archive/vc_status.h"
#include "codec/cipher.h"
#include "host/needs_tool_test.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const char kPassword[] = "s3cret!x";
const char kMarker[] = "#!encrypt\n";

Bytes read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int run(const std::string &command) { return std::system(command.c_str()); }

std::string quoted(const fs::path &path) { return std::string(1, '\'') + path.string() + "'"; }

fs::path make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "cipherXXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return fs::path(mkdtemp(buffer.data()));
}

// An archive of three revisions (1.1, 1.2 and the branch revision
// 1.1.1.1), with "@" in a log and a text, written by ci; made once.
const Bytes &ci_archive() {
  static const Bytes archive = [] {
    fs::path dir = make_temp_dir();
    std::string script = "cd " + quoted(dir) +
                         " && printf 'line one\\nline two\\n' > f.txt"
                         " && ci -q '-t-the description' -mfirst -u f.txt"
                         " && co -q -l f.txt && printf 'line @ three\\n' >> f.txt"
                         " && ci -q '-msecond @ log' -u f.txt"
                         " && co -q -l -r1.1 f.txt && printf 'on a branch\\n' >> f.txt"
                         " && ci -q -r1.1.1 -mbranch -u f.txt";
    Bytes bytes;
    if (run(script) == 0) bytes = read_file(dir / "f.txt,v");
    fs::remove_all(dir);
    return bytes;
  }();
  return archive;
}

Bytes encipher(Bytes bytes, const char *password) {
  std::string copy = password;
  RotorState rotor;
  EXPECT_TRUE(make_rotor(rotor, copy.data()));
  rotor_crypt(rotor, bytes.data(), bytes.size());
  return bytes;
}

Bytes concat(const Bytes &a, const Bytes &b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

const Bytes kMarkerBytes(kMarker, kMarker + 10);

// The path of vandrel: beside this test's folder in the build tree.
fs::path vandrel_program() { return fs::path(VANDREL_PROGRAM); }

struct TextRead {
  int status = 0;
  ArchiveHeader header;
  std::vector<std::string> texts;
};

int collect_text(void *context, const ArchiveDeltaText &text) {
  static_cast<std::vector<std::string> *>(context)->push_back(text.revision + ":" + text.log + text.text);
  return 0;
}

class CipherArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    NEEDS_TOOLS("ci", "compress");
    ASSERT_FALSE(ci_archive().empty()) << "ci could not make the fixture archive";
    dir_ = make_temp_dir();
    fs::create_directory(dir_ / "rcs");
    ASSERT_EQ(vc_init(), 0);
  }
  void TearDown() override {
    vc_term();
    if (!dir_.empty())
      fs::remove_all(dir_);
  }

  fs::path archive_path(const std::string &name) { return dir_ / "rcs" / name; }

  fs::path put(const std::string &name, const Bytes &bytes) {
    fs::path path = archive_path(name);
    write_file(path, bytes);
    return path;
  }

  // Opens the archive for reading; the handle is 0 unless the status is 0
  // or 19.
  int open(const fs::path &path, int *handle) {
    char archive_name[256];
    char working_name[256];
    return vc_open_archive(path.c_str(), 0, nullptr, archive_name, sizeof archive_name, working_name,
                           sizeof working_name, handle, VC_OPEN_READ);
  }

  int attach(int handle, const char *password) {
    std::string copy = password;
    return vc_attach_password(handle, copy.data());
  }

  int info(int handle) {
    std::uint16_t mode = 0;
    return vc_archive_info(handle, VC_INFO_FILE_MODE, &mode, sizeof mode);
  }

  // The whole text through the handle: header, deltatexts, structure.
  TextRead read_text(int handle) {
    TextRead result;
    VcArchive *rec = vc_record(*vc_find_caller(), handle);
    if (!rec) {
      result.status = VC_INVALID_HANDLE;
      return result;
    }
    ArchiveTextStream stream;
    result.status = archive_text_open(*rec, handle, stream);
    if (result.status != 0) return result;
    ArchiveScanner scanner;
    archive_scanner_init(scanner, archive_text_source(stream));
    result.status = archive_read_header(scanner, result.header);
    if (result.status == 0) {
      result.status = archive_read_deltatexts(scanner, result.header, collect_text, &result.texts);
    }
    archive_text_close(stream);
    return result;
  }

  // What the plain ci archive reads as.
  TextRead plain_reading() {
    int handle = 0;
    fs::path path = put("plain.txt", ci_archive());
    EXPECT_EQ(open(path, &handle), 0);
    TextRead result = read_text(handle);
    vc_close_archive(handle);
    return result;
  }

  // Right password: the text parses and equals the plain reading; wrong
  // and no password: 21.
  void expect_password_rules(const fs::path &path) {
    SCOPED_TRACE(path.filename().string());
    TextRead plain = plain_reading();
    ASSERT_EQ(plain.status, 0);

    int handle = 0;
    ASSERT_EQ(open(path, &handle), VC_ENCRYPTED_FILE);
    EXPECT_EQ(info(handle), VC_INCORRECT_PASSWORD);
    EXPECT_EQ(read_text(handle).status, VC_INCORRECT_PASSWORD);

    EXPECT_EQ(attach(handle, "wrong pw"), VC_INCORRECT_PASSWORD);
    EXPECT_EQ(crypt_key_find(handle), nullptr);
    EXPECT_EQ(info(handle), VC_INCORRECT_PASSWORD);

    ASSERT_EQ(attach(handle, kPassword), 0);
    EXPECT_EQ(info(handle), 0);
    TextRead read = read_text(handle);
    ASSERT_EQ(read.status, 0);
    EXPECT_EQ(read.header.head, "1.2");
    EXPECT_TRUE(read.header.strict);
    EXPECT_EQ(read.header.deltas.size(), 3u);
    EXPECT_EQ(read.header.desc, "the description\n");
    EXPECT_EQ(read.texts, plain.texts);
    // A second reading starts from counter 0 again.
    EXPECT_EQ(read_text(handle).texts, plain.texts);

    EXPECT_EQ(attach(handle, "wrong pw"), VC_INCORRECT_PASSWORD);
    EXPECT_EQ(read_text(handle).status, VC_INCORRECT_PASSWORD);
    ASSERT_EQ(attach(handle, kPassword), 0);
    EXPECT_EQ(vc_detach_password(handle), 0);
    EXPECT_EQ(info(handle), VC_INCORRECT_PASSWORD);
    EXPECT_EQ(vc_close_archive(handle), 0);
  }

  fs::path dir_;
};

TEST_F(CipherArchive, MarkedFormsOpenWithTheRightPasswordOnly) {
  Bytes marked = concat(kMarkerBytes, encipher(ci_archive(), kPassword));
  expect_password_rules(put("marked.txt", marked));

  fs::path source = dir_ / "marked";
  write_file(source, marked);
  fs::path lzw = archive_path("lzw.txt");
  ASSERT_EQ(run("compress -f -c " + quoted(source) + " > " + quoted(lzw)), 0);
  expect_password_rules(lzw);

  fs::path gz = archive_path("gz.txt");
  ASSERT_EQ(run("gzip -n -c " + quoted(source) + " > " + quoted(gz)), 0);
  expect_password_rules(gz);
}

// Old form (ciphertext alone, plain or LZW-compressed) converted in place
// by vandrel; the converted plain file is gzip-compressed as a third form.
TEST_F(CipherArchive, OldFormConvertedByVandrelOpensWithThePassword) {
  fs::path vandrel = vandrel_program();
  ASSERT_EQ(access(vandrel.c_str(), X_OK), 0) << "vandrel is not built at " << vandrel;

  Bytes old_form = encipher(ci_archive(), kPassword);
  fs::path plain = put("old.txt", old_form);
  fs::path raw = dir_ / "old-raw";
  write_file(raw, old_form);
  fs::path lzw = archive_path("oldz.txt");
  ASSERT_EQ(run("compress -f -c " + quoted(raw) + " > " + quoted(lzw)), 0);

  int handle = 0;
  ASSERT_EQ(open(plain, &handle), VC_NOT_VC_FILE);
  ASSERT_EQ(run(quoted(vandrel) + " " + quoted(plain) + " " + quoted(lzw) + " 2>/dev/null"), 0);
  EXPECT_EQ(read_file(plain), concat(kMarkerBytes, old_form));
  expect_password_rules(plain);
  expect_password_rules(lzw);

  fs::path gz = archive_path("oldgz.txt");
  ASSERT_EQ(run("gzip -n -c " + quoted(plain) + " > " + quoted(gz)), 0);
  expect_password_rules(gz);
}

TEST_F(CipherArchive, PasswordIsClearedAndEmptyOneRefused) {
  int handle = 0;
  ASSERT_EQ(open(put("m.txt", concat(kMarkerBytes, encipher(ci_archive(), kPassword))), &handle), 19);

  struct Case {
    int handle;
    const char *password;
    int status;
  };
  const Case cases[] = {
      {handle, "", VC_INVALID_ARGUMENT},
      {0, kPassword, VC_INVALID_HANDLE},
      {handle + 1, kPassword, VC_INVALID_HANDLE},
      {handle, "wrong pw", VC_INCORRECT_PASSWORD},
      {handle, kPassword, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    char buffer[32] = {};
    std::snprintf(buffer, sizeof buffer, "%s", c.password);
    EXPECT_EQ(vc_attach_password(c.handle, buffer), c.status) << "case " << i;
    for (char ch : buffer) EXPECT_EQ(ch, '\0');
  }
  EXPECT_EQ(vc_attach_password(handle, nullptr), VC_INVALID_ARGUMENT);
  EXPECT_EQ(vc_detach_password(0), VC_INVALID_HANDLE);
}

TEST_F(CipherArchive, KeyRecordIsFreedWithTheHandle) {
  int handle = 0;
  ASSERT_EQ(open(put("m.txt", concat(kMarkerBytes, encipher(ci_archive(), kPassword))), &handle), 19);
  ASSERT_EQ(attach(handle, kPassword), 0);
  ASSERT_NE(crypt_key_find(handle), nullptr);
  ASSERT_EQ(vc_close_archive(handle), 0);
  EXPECT_EQ(crypt_key_find(handle), nullptr);

  ASSERT_EQ(open(archive_path("m.txt"), &handle), 19);
  ASSERT_EQ(attach(handle, kPassword), 0);
  vc_term();
  EXPECT_EQ(crypt_key_find(handle), nullptr);
  ASSERT_EQ(vc_init(), 0);
}

TEST_F(CipherArchive, PasswordOnAPlainArchiveLeavesItsTextAlone) {
  int handle = 0;
  ASSERT_EQ(open(put("p.txt", ci_archive()), &handle), 0);
  ASSERT_EQ(attach(handle, kPassword), 0);
  EXPECT_EQ(read_text(handle).status, 0);
}

// Garbage after the marker, cut ciphertexts and damaged compressed streams
// give statuses; the right password on a cut text may pass the check of
// the admin section but the full reading then fails.
TEST_F(CipherArchive, BadInputGivesStatuses) {
  Bytes cipher = encipher(ci_archive(), kPassword);
  std::mt19937 rng(3);
  Bytes garbage(400);
  for (unsigned char &c : garbage) c = static_cast<unsigned char>(rng());

  std::vector<std::pair<std::string, Bytes>> marked = {{"garbage", concat(kMarkerBytes, garbage)}};
  for (std::size_t cut : {22, 40, 60, 100, 200, 300}) {
    ASSERT_LT(cut, cipher.size());
    marked.push_back({"cut" + std::to_string(cut), concat(kMarkerBytes, Bytes(cipher.begin(), cipher.begin() + cut))});
  }
  fs::path whole = dir_ / "whole";
  write_file(whole, concat(kMarkerBytes, cipher));
  for (const char *tool : {"compress -f -c ", "gzip -n -c "}) {
    fs::path packed = dir_ / "packed";
    ASSERT_EQ(run(tool + quoted(whole) + " > " + quoted(packed)), 0);
    Bytes bytes = read_file(packed);
    for (std::size_t cut : {std::size_t{40}, std::size_t{100}, bytes.size() / 2}) {
      marked.push_back({std::string(tool) + "cut" + std::to_string(cut), Bytes(bytes.begin(), bytes.begin() + cut)});
    }
    Bytes damaged = bytes;
    for (std::size_t i = 20; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    marked.push_back({std::string(tool) + "damaged", damaged});
  }

  for (const auto &[label, bytes] : marked) {
    SCOPED_TRACE(label);
    int handle = 0;
    int opened = open(put("bad.txt", bytes), &handle);
    if (opened != VC_ENCRYPTED_FILE) {
      EXPECT_EQ(handle, 0);
      continue;
    }
    int attached = attach(handle, kPassword);
    EXPECT_TRUE(attached == 0 || attached == VC_INCORRECT_PASSWORD || attached == VC_DECOMPRESS_ERROR) << attached;
    if (attached == 0) {
      EXPECT_NE(read_text(handle).status, 0);
    }
    EXPECT_NE(attach(handle, "wrong pw"), 0);
    EXPECT_EQ(vc_close_archive(handle), 0);
  }
}

}  // namespace
