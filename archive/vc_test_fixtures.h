// Fixtures for the tests of the VC library and the re-encryption tool,
// made at run time by the real tools: archives written by ci, compressed
// by compress at a given width, gzipped by gzip, SCCS files made by admin,
// and old-form encrypted archives enciphered with the archive cipher.
#ifndef ARCHIVE_VC_TEST_FIXTURES_H
#define ARCHIVE_VC_TEST_FIXTURES_H

#include "codec/cipher.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vcfix {

constexpr const char *kMarker = "#!encrypt\n";
constexpr const char *kSccsAdmin = "/usr/lib/x86_64-linux-gnu/cssc/admin";

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline unsigned mode_of(const std::string &path)
{
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A fresh directory that removes itself with everything in it.
class ScratchDir {
  public:
    ScratchDir()
    {
        char name[] = "/tmp/vcfixXXXXXX";
        path_ = mkdtemp(name);
    }
    ~ScratchDir() { std::system(("chmod -R u+w " + path_ + "; rm -rf " + path_).c_str()); }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Runs a shell command on names made by the tests; its exit status.
inline int run(const std::string &command)
{
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The text of an archive written by ci for a working file holding text.
inline std::string rcs_archive(const std::string &text)
{
    ScratchDir dir;
    write_file(dir / "w.c", text);
    run("cd " + dir.path() + " && ci -q -t-description -minitial w.c </dev/null");
    return read_file(dir / "w.c,v");
}

inline std::string through(const std::string &bytes, const std::string &command)
{
    ScratchDir dir;
    write_file(dir / "in", bytes);
    run(command + " < " + (dir / "in") + " > " + (dir / "out"));
    return read_file(dir / "out");
}

inline std::string compress_bytes(const std::string &bytes, int bits)
{
    return through(bytes, "compress -f -c -b " + std::to_string(bits));
}

inline std::string expand_bytes(const std::string &bytes)
{
    return through(bytes, "compress -d -c");
}

inline std::string gzip_bytes(const std::string &bytes)
{
    return through(bytes, "gzip -c -n");
}

// Archive text enciphered with the archive cipher: the old encrypted form.
inline std::string encipher(const std::string &text, const char *password = "secret")
{
    char pw[16];
    std::snprintf(pw, sizeof pw, "%s", password);
    RotorState rotor;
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
    ScratchDir dir;
    write_file(dir / "w.c", text);
    run("cd " + dir.path() + " && " + kSccsAdmin + " -iw.c s.w.c >/dev/null 2>&1");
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

} // namespace vcfix

#endif
