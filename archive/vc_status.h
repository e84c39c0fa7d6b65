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
    kVcSuccess = 0,
    kVcBufferTooSmall = 4,
    kVcDoneAllItems = 5,
    kVcShareNotLoaded = 6,
    kVcInvalidHandle = 7,
    kVcInvalidCaller = 8,
    kVcSlotsInUse = 9,
    kVcTooManyOpen = 10,
    kVcNoCwd = 11,
    kVcNameBufferExceeded = 12,
    kVcCannotMakeArchiveName = 13,
    kVcArchiveMissing = 14,
    kVcNotVcFile = 15,
    kVcPvcsArchive = 16,
    kVcSccsArchive = 17,
    kVcCompressedArchive = 18,
    kVcEncryptedFile = 19,
    kVcCompressedEncrypted = 20,
    kVcIncorrectPassword = 21,
    kVcDecompressError = 22,
    kVcCompressError = 23,
    kVcBadConfigOptionLine = 28,
    kVcConfigEnforced = 29,
    kVcParseError = 31,
    kVcHeaderCorrupted = 32,
    kVcDeltaRecordCorrupted = 33,
    kVcRevisionCorrupted = 34,
    kVcInvalidRequest = 49,
    kVcInvalidArgument = 56,
    kVcNoWorkingName = 58,
    kVcGzippedArchive = 78,
    kVcNoMemory = 201,
    kVcCannotOpenArchive = 203,
    kVcCannotLock = 204,
    kVcCannotOpenConfig = 208,
    kVcArchiveSeekError = 211,
    kVcArchiveReadError = 212,
    kVcTempWriteError = 214,
    kVcUnexpectedEof = 218,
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
