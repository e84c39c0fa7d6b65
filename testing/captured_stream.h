// Messages of a module caught in memory: the module's stream setter
// (diag_set_stream, vc_set_report_stream) is given a memory stream while
// the object lives and nullptr, standard error, when it goes.
#ifndef TESTING_CAPTURED_STREAM_H
#define TESTING_CAPTURED_STREAM_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace rcs_testing {

class captured_stream {
public:
    using setter = void (*)(std::FILE *);
    explicit captured_stream(setter set);
    ~captured_stream();
    captured_stream(const captured_stream &) = delete;
    captured_stream &operator=(const captured_stream &) = delete;

    // What was written since the object was made or last taken from.
    std::string take();

private:
    void open();
    std::string close();

    setter set_;
    std::FILE *file_ = nullptr;
    char *buffer_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace rcs_testing

#endif
