// Status codes of the VC library and the one routine that writes its
// diagnostic lines.
//
// A status is a signed 16-bit number: 0 is success, 1 to 81 are outcomes
// of the library's own logic (15 to 20, 78 and 79 name kinds of file rather
// than faults), and 201 upwards are failures of a system service, for which
// the caller's instance also keeps the system error number.
#ifndef ARCHIVE_VC_STATUS_H
#define ARCHIVE_VC_STATUS_H

#include <cstddef>
#include <cstdio>

#define VC_PRINTF(f, a) __attribute__((format(printf, f, a)))

// The codes the library produces or its callers test by name.
enum : int {
    VC_SUCCESS = 0,
    VC_BUFFER_TOO_SMALL = 4,
    VC_DONE_ALL_ITEMS = 5,
    VC_SHARE_NOT_LOADED = 6,
    VC_INVALID_HANDLE = 7,
    VC_INVALID_CALLER = 8,
    VC_SLOTS_IN_USE = 9,
    VC_TOO_MANY_OPEN = 10,
    VC_NO_CWD = 11,
    VC_NAME_BUFFER_EXCEEDED = 12,
    VC_CANNOT_MAKE_ARCHIVE_NAME = 13,
    VC_ARCHIVE_MISSING = 14,
    VC_NOT_VC_FILE = 15,
    VC_PVCS_ARCHIVE = 16,
    VC_SCCS_ARCHIVE = 17,
    VC_COMPRESSED_ARCHIVE = 18,
    VC_ENCRYPTED_FILE = 19,
    VC_COMPRESSED_ENCRYPTED = 20,
    VC_INCORRECT_PASSWORD = 21,
    VC_DECOMPRESS_ERROR = 22,
    VC_COMPRESS_ERROR = 23,
    VC_BAD_CONFIG_OPTION_LINE = 28,
    VC_CONFIG_ENFORCED = 29,
    VC_PARSE_ERROR = 31,
    VC_HEADER_CORRUPTED = 32,
    VC_DELTA_RECORD_CORRUPTED = 33,
    VC_REVISION_CORRUPTED = 34,
    VC_INVALID_REQUEST = 49,
    VC_INVALID_ARGUMENT = 56,
    VC_NO_WORKING_NAME = 58,
    VC_GZIPPED_ARCHIVE = 78,
    VC_NO_MEMORY = 201,
    VC_CANNOT_OPEN_ARCHIVE = 203,
    VC_CANNOT_LOCK = 204,
    VC_CANNOT_OPEN_CONFIG = 208,
    VC_ARCHIVE_SEEK_ERROR = 211,
    VC_ARCHIVE_READ_ERROR = 212,
    VC_TEMP_WRITE_ERROR = 214,
    VC_UNEXPECTED_EOF = 218,
};

// First code of the system-service failures, whose messages carry the
// system error text.
constexpr int kVcFirstSystemStatus = 200;

// Writes the code's text into buf.  Returns 0, or 4 when the text had to
// be cut (buf then holds size - 1 characters and a NUL), or 56 when buf is
// missing or size is 0.  Codes without a text of their own give
// "Total catastrophe.."; 22 and 23 give the error text of the last
// expander or compressor stream that failed for the caller (kept in its
// instance; empty when there is none).
int vc_status_text(int code, char *buf, std::size_t size);

// The program name that starts every diagnostic line ("vandrel").
void vc_set_program_name(const char *name);

// The stream the diagnostic lines go to; nullptr gives standard error
// back.
void vc_set_report_stream(std::FILE *stream);

// Writes one line to the report stream: the program name, ": ", the message,
// then for a code other than 0 ": " and the code's text (code -1: the C
// library's text for errno instead), and for codes from 200 up, when the
// caller's instance keeps a system error number, ": " and its text.
// Returns 1, so that a caller can return its result as a failure.
int vc_report(int code, const char *fmt, ...) VC_PRINTF(2, 3);

#endif
