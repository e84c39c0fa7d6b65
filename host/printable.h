// Text bound for the terminal.  Names and texts read from input files can
// hold any byte; shown as they are, an escape sequence in a recorded name
// would drive the terminal, and a line feed in a name would forge a line
// of its own.  Every diagnostic message is formatted here: the message's
// own text as written, every name in it escaped whole.
#ifndef HOST_PRINTABLE_H
#define HOST_PRINTABLE_H

#include <cstdarg>
#include <string>
#include <string_view>

// The text with every control byte written as a backslash and three octal
// digits: 00h-1Fh (line feed and tab included), 7Fh, and the C1 controls
// 80h-9Fh, whether a byte of their own or encoded in UTF-8 (C2 80 to
// C2 9F).  Other bytes are kept: valid UTF-8 characters and the letters of
// 8-bit character sets (A0h-FFh outside UTF-8).
std::string host_printable(std::string_view text);

// vsnprintf's result for fmt, except that every text and character
// argument (%s, %c) goes through host_printable before its width is
// applied.  The format's own text, line feeds included, is kept.
std::string host_format_printable(const char *fmt, va_list ap);

#endif
