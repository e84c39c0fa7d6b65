// Reading the admin section of an open archive far enough to know its
// settings (for now: whether it is marked for strict locking).
#ifndef ARCHIVE_VC_HEADER_H
#define ARCHIVE_VC_HEADER_H

#include "archive/vc_record.h"

// Reads the admin section of the archive of handle (rec is its record)
// once, through the archive-text reader; later calls return 0 at once.
// Returns 0, 21 for an encrypted archive without a password (or whose
// deciphered admin section does not parse), 22 when the expander fails,
// 31 for a parse error, 212 for a read error, 218 when the file ends
// inside the admin section.
int vc_read_header(vc_archive &rec, int handle);

#endif
