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
    // The message's own text as written, every name in it escaped whole
    // (it may name a path as long as the host allows).
    va_list ap;
    va_start(ap, fmt);
    std::string message = host_format_printable(fmt, ap);
    va_end(ap);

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
    std::fputs(line.c_str(), out);
    std::fflush(out);
    return 1;
}
