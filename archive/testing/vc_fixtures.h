// Fixtures for the tests of the VC library and the re-encryption tool,
// made at run time by the real tools: archives written by ci, compressed
// by compress at a given width, gzipped by gzip, SCCS files made by admin,
// and old-form encrypted archives enciphered with the archive cipher.
#ifndef ARCHIVE_TESTING_VC_FIXTURES_H
#define ARCHIVE_TESTING_VC_FIXTURES_H

#include "codec/cipher.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

#include <cstdio>
#include <string>
#include <vector>

namespace rcs_testing {

constexpr const char *kSccsAdmin = "/usr/lib/x86_64-linux-gnu/cssc/admin";

// The text of an archive written by ci for a working file holding text.
inline std::string rcs_archive(const std::string &text)
{
    scratch_dir dir("vcfix");
    dir.write("w.c", text);
    run_program({"ci", "-q", "-t-description", "-minitial", "w.c"}, in_dir(dir.path()));
    return read_file(dir / "w.c,v");
}

// What a filter program writes for bytes on its standard input.
inline std::string through(const std::string &bytes, const std::vector<std::string> &filter)
{
    run_options o;
    o.input = bytes;
    return run_program(filter, o).out;
}

inline std::string compress_bytes(const std::string &bytes, int bits)
{
    return through(bytes, {"compress", "-f", "-c", "-b", std::to_string(bits)});
}

inline std::string expand_bytes(const std::string &bytes)
{
    return through(bytes, {"compress", "-d", "-c"});
}

inline std::string gzip_bytes(const std::string &bytes)
{
    return through(bytes, {"gzip", "-c", "-n"});
}

// Archive text enciphered with the archive cipher: the old encrypted form.
inline std::string encipher(const std::string &text, const char *password = "secret")
{
    char pw[16];
    std::snprintf(pw, sizeof pw, "%s", password);
    rotor_state rotor;
    make_rotor(rotor, pw);
    std::string out = text;
    rotor_crypt(rotor, reinterpret_cast<unsigned char *>(out.data()), out.size());
    cipher_wipe(&rotor, sizeof rotor);
    return out;
}

inline std::string pvcs_bytes()
{
    std::string b("\xE1\x00\x16\x15", 4);
    b += "Polytron VCS logfile";
    b += std::string(1, '\0');
    b += std::string(40, '\x01');
    return b;
}

// An SCCS history file made by admin.
inline std::string sccs_file(const std::string &text)
{
    scratch_dir dir("vcfix");
    dir.write("w.c", text);
    run_program({kSccsAdmin, "-iw.c", "s.w.c"}, in_dir(dir.path()));
    return read_file(dir / "s.w.c");
}

// Several lines of source text, enough for the compressed forms to differ.
inline std::string sample_text(int lines = 40)
{
    std::string t;
    for (int i = 0; i < lines; ++i)
        t += "line " + std::to_string(i) + " of the sample @ text\n";
    return t;
}

} // namespace rcs_testing

#endif
