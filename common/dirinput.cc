/*
 * Replaces directories among the input names by the files in them that the converter wants, and
 * reads the leading bytes its test may look at. Expansion goes one level deep: a subdirectory is
 * merely offered to is_input.
 */
#include "common/dirinput.h"

#include <cstdio>
#include <sys/stat.h>

#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"

void expand_directories(std::vector<std::string> &inputs, const input_test &is_input,
                        const std::function<void(const std::string &dir)> &unreadable)
{
    std::vector<std::string> expanded;
    expanded.reserve(inputs.size());
    for (std::string &name : inputs) {
        if (!host_is_dir(name.c_str())) {
            // Moving from inputs is fine because the whole vector is replaced at the end.
            expanded.push_back(std::move(name));
            continue;
        }
        std::vector<std::string> entries;
        if (!host_dir_entries(name.c_str(), entries)) {
            unreadable(name);
            continue;
        }
        std::string prefix = name;
        if (!host_is_separator(prefix.back()))
            prefix += '/';
        for (const std::string &entry : entries) {
            std::string path = prefix + entry;
            if (is_input(path, entry))
                expanded.push_back(std::move(path));
        }
    }
    inputs = std::move(expanded);
}

std::string input_leading_bytes(const std::string &path, std::size_t n)
{
    struct stat st;
    bool refused = false;
    std::FILE *in = host_fopen_input(path.c_str(), &st, &refused);
    if (!in)
        return {};
    std::string bytes(n, '\0');
    // Items of size 1 make fread's result a byte count: asking 8 of a 3-byte file leaves 3.
    bytes.resize(std::fread(bytes.data(), 1, n, in));
    std::fclose(in);
    return bytes;
}
