// The error number shared by the LZW expander and the gzip reader, and its
// texts.  Internal to the codecs: callers use lzw_expand_error and gz_error.
#ifndef CODEC_LZW_ERROR_H
#define CODEC_LZW_ERROR_H

// Sets the shared error number (an LzwExpandError value).
void expand_set_error(int number);

// Sets error 3 with the width that the stream's header asked for.
void expand_set_bits_error(int bits);

int expand_error_number();

// Text of the shared error number: empty for 0, the expander's texts for 1
// to 6, the gzip reader's for 9 to 14, "unknown error" for any other.
const char *expand_error_text();

#endif
