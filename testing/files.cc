/*
 * Reads, writes and examines files by path for the tests, showing file errors as empty, false or
 * zero results.
 */
#include "testing/files.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace rcs_testing {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A stream that did not open gives no characters, so an unreadable file and an empty one look
    // the same.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> read_bytes(const std::string &path)
{
    std::string text = read_file(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
    return write_file(path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

bool write_file(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so an error that shows only then is still seen by fail().
    out.close();
    return !out.fail();
}

bool write_script(const std::string &path, std::string_view text)
{
    return write_file(path, text) && chmod(path.c_str(), 0755) == 0;
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

unsigned file_mode(const std::string &path)
{
    struct stat st;
    // A file whose permission bits are all clear also gives 0, so use file_exists to tell it from
    // a missing one.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> list_dir(const std::string &path)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
        while (const dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting makes results comparable. A directory that cannot be
    // opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace rcs_testing
