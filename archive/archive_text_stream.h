// The archive text of an open archive, from its first byte: expanded when
// the archive is LZW- or gzip-compressed, and for an encrypted archive
// read past the marker line and deciphered from counter 0 with the
// handle's key record.  Each stream holds its own expander, so any number
// may be open at once.
#ifndef ARCHIVE_ARCHIVE_TEXT_STREAM_H
#define ARCHIVE_ARCHIVE_TEXT_STREAM_H

#include <memory>

#include "archive/archive_text.h"
#include "archive/crypt_key.h"
#include "archive/vc_record.h"
#include "codec/lzw_expand.h"

struct archive_text_stream {
    vc_archive *rec = nullptr;
    crypt_key *key = nullptr; // deciphering with this record's working copy
    std::unique_ptr<lzw_expander> expander; // set when reading through it
    bool open = false;
};

// Starts reading the text of the archive of handle (rec is its record).
// Returns 0; 21 for an encrypted archive without a key record; 22 when the
// expander cannot start; 211 when the file cannot be rewound; 218 when the
// text ends inside the marker line.
int archive_text_open(vc_archive &rec, int handle, archive_text_stream &stream);

// The source for an archive_scanner over an open text stream.  Its read
// fails with status 22 (expander, whose text the caller's instance then
// keeps) or 212 (file).
archive_source archive_text_source(archive_text_stream &stream);

// Ends the stream (and the expander); nothing when it is not open.
void archive_text_close(archive_text_stream &stream);

// Reads the admin section of the archive, and with whole_header also the
// delta nodes, the extension and the description, into header.  Returns 0
// or a status of archive_text_open or of the reader.
int archive_text_read_header(vc_archive &rec, int handle, archive_header &header, bool whole_header);

#endif
