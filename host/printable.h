// Text bound for the terminal.  Names and texts read from input files can
// hold any byte; shown as they are, an escape sequence in a recorded name
// would drive the terminal.  Every diagnostic line passes through here.
#ifndef HOST_PRINTABLE_H
#define HOST_PRINTABLE_H

#include <string>
#include <string_view>

// The text with every control byte but line feed and tab (00h-1Fh, 7Fh)
// written as a backslash and three octal digits.
std::string host_printable(std::string_view text);

#endif
