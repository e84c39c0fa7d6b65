// Moves every instant of a git fast-import stream by a number of seconds:
// the author, committer and tagger lines' times, nothing else.  The bytes
// of every data block (counted, or up to its delimiter) pass unread, so
// that no commit message or file text is ever taken for a command.
#ifndef TOGIT_STREAM_SHIFT_H
#define TOGIT_STREAM_SHIFT_H

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// Copies the stream from in to out with every time moved by seconds.
// false with a reason in err for a stream that breaks off inside a data
// block, a count that is no number, an identity line with no time, or a
// time that the move would put before 1970.
bool shift_stream(std::istream &in, std::ostream &out, std::int64_t seconds, std::string &err);

#endif
