// The VC library's archive operations: registering a caller, opening and
// classifying archive files, and the table of open-archive records that
// the numbered handles (1 to 100) refer to.
#ifndef ARCHIVE_VC_ARCHIVE_H
#define ARCHIVE_VC_ARCHIVE_H

#include <cstddef>
#include <string>

// Open modes: 1 read (others may still read), 2 and 3 update (the file is
// held with exclusive sharing), 4, 6 and 7 update and create the archive
// when it is missing.  Any other value gives status 56.
enum : int {
    kVcOpenRead = 1,
    kVcOpenUpdate = 2,
};

// Information requests of vc_archive_info.
enum : int {
    kVcInfoFileMode = 64, // the file mode, 2 bytes
};

// Registers the calling program in a free instance slot, sets the built-in
// defaults and reads the system-wide configuration.  Returns 0, 9 when all
// slots are in use, or 11 when the current directory is unknown.  A caller
// that registers again gets a fresh instance; its open handles are closed.
int vc_init();

// Closes every handle of the caller, frees its instance.  0, or 8.
int vc_term();

// Maps name to an archive (as an archive name, else as a working-file name
// through the forward candidates), opens the file with the sharing of mode
// and classifies its first 32 bytes.  archive_name receives the name of the
// file opened (or, when no candidate exists, the first candidate), whatever
// the status; working_name the working file's name.  For status 0 and 19
// *handle is the new handle and the first of the later names that names the
// same file is emptied in place (its first character becomes NUL); for every
// other status *handle is 0.  A name that does not fit its buffer gives
// status 4.
int vc_open_archive(const char *name, int later_count, char *later[], char *archive_name,
                    std::size_t archive_size, char *working_name, std::size_t working_size, int *handle,
                    int mode);
// The same with the names received in strings, which take names of any
// length.
int vc_open_archive(const char *name, int later_count, char *later[], std::string *archive_name,
                    std::string *working_name, int *handle, int mode);

// Answers an information request about an open archive.  Request 64 gives
// the file mode as a 16-bit number (write bits cleared when the archive is
// marked for strict locking); 4 for an answer buffer under 2 bytes, 7 for
// an invalid handle, 21 for an encrypted archive without a password, 49 for
// an unknown request.
int vc_archive_info(int handle, int request, void *answer, std::size_t answer_size);

// Frees the handle and closes the file.  0, or 7 for an invalid handle.
int vc_close_archive(int handle);

// The kind of a file from its first 32 bytes: 0 plain archive, 78 gzip
// stream, 18 compressed archive, 20 compressed marked encrypted archive,
// 19 marked encrypted archive, 16 PVCS archive, 17 SCCS file, 15 none.
int vc_classify(const unsigned char first[32]);

#endif
