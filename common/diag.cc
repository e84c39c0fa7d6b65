#include "common/diag.h"

#include "host/printable.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

const char *program_name = nullptr;
int error_count = 0;
int warning_count = 0;
bool quiet = false;
void (*abort_hook)() = nullptr;
std::FILE *chosen_stream = nullptr;

// The message's own text as written, every name in it escaped whole.
void append_format(std::string &out, const char *fmt, va_list ap)
{
    out += host_format_printable(fmt, ap);
}

// ": <system text>", or ": error N" when the platform has no text.
void append_system(std::string &out, int err)
{
    const char *text = std::strerror(err);
    if (text && *text) {
        out += ": ";
        out += text;
    } else {
        out += ": error " + std::to_string(err);
    }
}

// Writing to the message stream: a failure is ignored.  The names in the
// line were escaped as it was formatted, so its own line ends are the only
// raw ones.
void emit(const std::string &line)
{
    std::FILE *out = diag_stream();
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
}

// "name: " for errors, "name warning: " for warnings; without a program
// name only "warning: " is left of the warning prefix.
std::string prefix(bool warning)
{
    std::string out = program_name ? program_name : "";
    if (warning)
        out += out.empty() ? "warning" : " warning";
    if (!out.empty())
        out += ": ";
    return out;
}

// Exhausted memory is reported without allocating: the message is
// written piece by piece to the message stream (standard error is
// unbuffered).
[[noreturn]] void fatal_no_memory(const char *text)
{
    const char *name = program_name ? program_name : "";
    std::FILE *out = diag_stream();
    std::fputs(name, out);
    std::fputs(*name ? ": " : "", out);
    std::fputs(text, out);
    std::fputs("\n", out);
    std::fputs(name, out);
    std::fputs(*name ? " aborted\n" : "aborted\n", out);
    std::fflush(out);
    if (abort_hook)
        abort_hook();
    std::exit(1);
}

// The converters' allocations are C++ allocations: running out ends the
// run with the memory message.
void out_of_memory()
{
    fatal_no_memory("Insufficient memory for operation");
}

// Takes errno as a value saved by the caller, since formatting may change it. An err of 0 adds no
// system text, even when it is asked for.
void report(bool warning, int err, int with_system, const char *fmt, va_list ap)
{
    std::string line = prefix(warning);
    append_format(line, fmt, ap);
    if (with_system && err)
        append_system(line, err);
    line += '\n';
    emit(line);
}

[[noreturn]] void abort_run(int status)
{
    if (program_name)
        emit(std::string(program_name) + " aborted\n");
    else
        emit("aborted\n");
    if (abort_hook)
        abort_hook();
    std::exit(status);
}

} // namespace

void diag_set_stream(std::FILE *stream)
{
    chosen_stream = stream;
}

std::FILE *diag_stream()
{
    return chosen_stream ? chosen_stream : stderr;
}

void diag_set_program(const char *name)
{
    // Only the pointer is kept, so the string must outlive all later messages. Null is allowed and
    // leaves the prefix out.
    program_name = name;
    std::set_new_handler(out_of_memory);
}

const char *diag_program()
{
    return program_name;
}

void diag_set_abort_hook(void (*hook)())
{
    abort_hook = hook;
}

void diag_error(int with_system, const char *fmt, ...)
{
    // Saved before anything else can overwrite it.
    int err = errno;
    va_list ap;
    va_start(ap, fmt);
    report(false, err, with_system, fmt, ap);
    va_end(ap);
    ++error_count;
}

void diag_warning(int with_system, const char *fmt, ...)
{
    int err = errno;
    va_list ap;
    va_start(ap, fmt);
    report(true, err, with_system, fmt, ap);
    va_end(ap);
    ++warning_count;
}

void diag_fatal(int status, int with_system, const char *fmt, ...)
{
    int err = errno;
    va_list ap;
    va_start(ap, fmt);
    report(false, err, with_system, fmt, ap);
    va_end(ap);
    // A status of zero or less becomes 1, so that a fatal error does not exit with the code for
    // success.
    abort_run(status > 0 ? status : 1);
}

void diag_note(int with_system, const char *fmt, ...)
{
    int err = errno;
    // The quiet switch silences notes only; errors and warnings still appear.
    if (quiet)
        return;
    std::string line;
    va_list ap;
    va_start(ap, fmt);
    append_format(line, fmt, ap);
    va_end(ap);
    if (with_system && err)
        append_system(line, err);
    line += '\n';
    emit(line);
    errno = err;
}

// Unlike diag_error, it adds the system text unconditionally, restores errno and leaves the error
// count alone.
void diag_system(const char *fmt, ...)
{
    int err = errno;
    std::string line = prefix(false);
    va_list ap;
    va_start(ap, fmt);
    append_format(line, fmt, ap);
    va_end(ap);
    append_system(line, err);
    line += '\n';
    emit(line);
    errno = err;
}

void diag_config_warning(const char *fmt, ...)
{
    int err = errno;
    va_list ap;
    va_start(ap, fmt);
    // Passes 0 for both system arguments, so a leftover errno never shows in a configuration
    // warning. The warning count is not raised.
    report(true, 0, 0, fmt, ap);
    va_end(ap);
    errno = err;
}

void diag_flush(std::FILE *stream)
{
    std::fflush(stream);
    // The stream's error flag stays set, so this also catches a write that failed before this
    // flush.
    if (std::ferror(stream))
        diag_fatal(1, 1, "write error");
}

int diag_error_count()
{
    return error_count;
}

int diag_warning_count()
{
    return warning_count;
}

void diag_set_quiet(bool on)
{
    quiet = on;
}

bool diag_quiet()
{
    return quiet;
}
