/*
 * Swaps memory streams in and out of a module: take closes the current one for its text and opens
 * a fresh one.
 */
#include "testing/captured_stream.h"

#include <cstdlib>
#include <stdexcept>

namespace rcs_testing {

captured_stream::captured_stream(setter set) : set_(set)
{
    open();
}

captured_stream::~captured_stream()
{
    // The module lets go of the stream before it is closed.
    set_(nullptr);
    close();
}

std::string captured_stream::take()
{
    std::string text = close();
    open();
    return text;
}

void captured_stream::open()
{
    file_ = open_memstream(&buffer_, &size_);
    if (!file_)
        throw std::runtime_error("cannot make a memory stream");
    set_(file_);
}

std::string captured_stream::close()
{
    // fclose brings buffer_ and size_ up to date, so it comes before they are read.
    std::fclose(file_);
    file_ = nullptr;
    std::string text(buffer_, size_);
    std::free(buffer_);
    buffer_ = nullptr;
    size_ = 0;
    return text;
}

} // namespace rcs_testing
