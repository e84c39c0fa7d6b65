// Helpers of the fuzz targets: the input bytes as a read-only stream in
// memory, or as a file in a directory of the fuzzing process's own, for
// readers that take a file name.
#ifndef FUZZ_FUZZ_INPUT_H
#define FUZZ_FUZZ_INPUT_H

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// A stream on a copy of the bytes.  fmemopen refuses an empty buffer, so
// an empty input becomes an empty temporary file instead.
class memory_stream {
public:
    memory_stream(const uint8_t *data, size_t size) : bytes_(data, data + size)
    {
        stream_ = size > 0 ? fmemopen(bytes_.data(), bytes_.size(), "rb") : std::tmpfile();
        if (stream_ == nullptr)
            std::abort();
    }
    ~memory_stream()
    {
        if (stream_ != nullptr)
            std::fclose(stream_);
    }
    memory_stream(const memory_stream &) = delete;
    memory_stream &operator=(const memory_stream &) = delete;

    std::FILE *get() const { return stream_; }
    // For readers that close the stream themselves.
    std::FILE *release()
    {
        std::FILE *s = stream_;
        stream_ = nullptr;
        return s;
    }

private:
    std::vector<uint8_t> bytes_;
    std::FILE *stream_;
};

// The directory of this process ("$TMPDIR/rcsfuzz.<pid>"), made on first use.
inline const std::string &work_dir()
{
    static const std::string dir = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string d = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rcsfuzz." +
            std::to_string(getpid());
        if (mkdir(d.c_str(), 0700) != 0 && errno != EEXIST)
            std::abort();
        return d;
    }();
    return dir;
}

// Writes the bytes to the file NAME in the work directory; returns its path.
inline std::string write_file(const std::string &name, const uint8_t *data, size_t size)
{
    std::string path = work_dir() + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    if (std::fclose(f) != 0)
        std::abort();
    return path;
}

} // namespace fuzz

#endif
