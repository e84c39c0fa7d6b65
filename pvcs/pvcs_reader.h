// Reader of PVCS archives: record by record into a pvcs_archive.  Every
// failure is reported once, naming the input, and the reading returns -1.
#ifndef PVCS_PVCS_READER_H
#define PVCS_PVCS_READER_H

#include <cstdint>
#include <string>

#include "pvcs/pvcs_archive.h"
#include "pvcs/pvcs_input.h"

// Reads the whole input into the archive and checks that every revision
// can be written.  Returns 0, or -1 after reporting.
int read_pvcs_archive(pvcs_input &in, pvcs_archive &archive);

// A record type that the reader takes, read or skipped.
bool known_type(int type);

// Size of the body of an '@' record, which has no length field.
inline constexpr uint32_t kAtRecordSize = 11;

// The length field that begins at b, got bytes of it there: two bytes, or
// four when the first has its top bit set (which is not part of the
// value).  Returns the field's size, or 0 when it is cut short.
std::size_t pvcs_decode_length(const unsigned char *b, std::size_t got, uint32_t &length);

// A length field (2 bytes, or 4 when the top bit of the first is set).
// Returns 0, or -1 after reporting a short read of a record of that type.
int read_length(pvcs_input &in, char type, uint32_t &length);

// Reads n bytes.  Returns 0, or -1 after reporting a short read.
int read_counted(pvcs_input &in, char type, uint32_t n, std::string &out);

// A counted version number in archive form.  Returns 1 with the number, 0
// when its length is unusable (reported, the bytes consumed), -1 after a
// short read (reported).
int read_version(pvcs_input &in, char type, std::string &number);

// Consumes n bytes; 1 when they hold a NUL byte or a line of 2048 bytes or
// more, 0 otherwise, -1 after a short read (reported).  *last receives the
// last byte consumed (-1 for none), *line_feeds their line feeds.
int looks_binary(pvcs_input &in, char type, uint32_t n, int *last = nullptr, uint32_t *line_feeds = nullptr);

// The archive date of a DOS packed date and time.  With `century` the year
// has four digits; without it, years before 2000 have two and later ones
// keep all four.  With utc (the rcscompat setting) the local time is first
// converted to UTC (common/utcdate.h) and the year rule applies to the
// converted year; a date that is no valid time stays as it is.
std::string pvcs_date_text(unsigned date_word, unsigned time_word, bool century, bool utc = false);

void clean_words(std::string &text);
void clean_identifier(std::string &text);
void drop_carriage_returns(std::string &text);
// The author from the bytes of an owner record.
std::string clean_owner(const std::string &bytes);

#endif
