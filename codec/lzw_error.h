// The error of an expansion stream, shared by the LZW expander and the gzip
// reader, and its texts.  Internal to the codecs: callers use
// lzw_expand_error and gz_error.
#ifndef CODEC_LZW_ERROR_H
#define CODEC_LZW_ERROR_H

// Size of an error text buffer (79 characters and the NUL).
constexpr int kCodecMessageSize = 80;

// An lzw_expand_status number and, for error 3, the width that the stream's
// header asked for.  Each stream keeps its own.
struct expand_error {
    int number = 0;
    int header_bits = 0;
};

void expand_set_error(expand_error &error, int number);

// Sets error 3 with the width that the stream's header asked for.
void expand_set_bits_error(expand_error &error, int bits);

// Text of the error number in message: empty for 0, the expander's texts
// for 1 to 6, the gzip reader's for 9 to 14, "unknown error" for any other.
const char *expand_error_text(const expand_error &error, char (&message)[kCodecMessageSize]);

#endif
