#include "archive/vc_instance.h"
#include "archive/vc_status.h"
#include "host/printable.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string program_name;
std::FILE *report_stream = nullptr;
constexpr std::size_t kStatusTextBuffer = 1024;

} // namespace

void vc_set_report_stream(std::FILE *stream)
{
    report_stream = stream;
}

void vc_set_program_name(const char *name)
{
    program_name = name ? name : "";
}

int vc_report(int code, const char *fmt, ...)
{
    int saved_errno = errno;
    // The message is held whole: it may name a path as long as the host
    // allows.
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    int length = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string message(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(message.data(), message.size() + 1, fmt, again);
    va_end(again);

    std::string line = program_name + ": " + message;
    if (code == -1) {
        line += ": ";
        line += std::strerror(saved_errno);
    } else if (code != 0) {
        char text[kStatusTextBuffer];
        vc_status_text(code, text, sizeof text);
        line += ": ";
        line += text;
        int system_error = vc_caller_system_error();
        if (code >= kVcFirstSystemStatus && system_error > 0) {
            line += ": ";
            line += std::strerror(system_error);
        }
    }
    line += '\n';
    std::FILE *out = report_stream ? report_stream : stderr;
    std::fputs(host_printable(line).c_str(), out);
    std::fflush(out);
    return 1;
}
