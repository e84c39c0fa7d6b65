// Per-handle data that other modules of the library attach to an open
// archive (the cipher key of an encrypted archive) is released here, when
// the handle is closed by vc_close_archive or vc_term, before the record
// itself is freed.
#ifndef ARCHIVE_VC_HANDLE_EXTRAS_H
#define ARCHIVE_VC_HANDLE_EXTRAS_H

void vc_release_handle_extras(int handle);

#endif
