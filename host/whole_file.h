// The bytes of a whole file, for a program that reads its inputs at once: a
// regular file is mapped into memory (read-only, private), anything else is
// read to its end.  The name is used as given.
#ifndef HOST_WHOLE_FILE_H
#define HOST_WHOLE_FILE_H

#include <cstddef>
#include <vector>

class host_whole_file {
public:
    // How a load ended.
    enum load_result { kLoaded, kOpenFailed, kReadFailed };

    host_whole_file() = default;
    host_whole_file(const host_whole_file &) = delete;
    host_whole_file &operator=(const host_whole_file &) = delete;
    ~host_whole_file();

    // Reads the named file; on failure errno tells why.
    load_result load(const char *name);

    const unsigned char *data() const { return mapped_ != nullptr ? mapped_ : read_.data(); }
    std::size_t size() const { return mapped_ != nullptr ? size_ : read_.size(); }

private:
    const unsigned char *mapped_ = nullptr;
    std::size_t size_ = 0;
    std::vector<unsigned char> read_;
};

#endif
