// The open-archive records behind the archive handles.  One table of 100
// records is shared by all instances; handle h is record h - 1, valid only
// while the record is in use and belongs to the calling instance.
#ifndef ARCHIVE_VC_RECORD_H
#define ARCHIVE_VC_RECORD_H

#include "archive/vc_instance.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

constexpr int kVcMaxHandles = 100;

struct vc_archive {
    bool in_use = false;
    long owner = 0; // identity of the owning instance
    std::FILE *stream = nullptr; // holds the file with its sharing mode
    std::string name;
    struct stat status = {}; // as read right after opening
    int open_mode = 0;
    int compression = 0; // 0, or the maximum code width; 15 for gzip
    bool gzip = false;
    bool encrypted = false; // the archive text is behind the marker line
    bool key_present = false; // a password has been attached
    bool header_read = false;
    bool strict = false; // the admin section has "strict;"
};

// The caller's record for handle, or null when the handle is invalid.
vc_archive *vc_record(const vc_instance &inst, int handle);

// How every operation on a handle begins: the calling program's record for
// handle, with *inst set to its instance; or null with *status the status
// to return (kVcInvalidCaller, or kVcInvalidHandle already set in the
// instance).
vc_archive *vc_caller_record(int handle, vc_instance **inst, int *status);

// Stores rec in the first free entry; returns its handle, or 0 when all
// entries are in use.
int vc_store_record(vc_archive &&rec);

// Releases the handle's extras, closes its stream and frees the entry.
void vc_free_record(int handle);

// Frees every record of the instance.
void vc_free_records_of(const vc_instance &inst);

#endif
