// The temporary-name service.  Every name it hands out is a file that it
// has just created exclusively (O_CREAT|O_EXCL, mode 0600), so nothing can
// be slipped in between naming and opening.  A name is the directory, a
// slash, the prefix, four upper-case hexadecimal digits of the process
// identity, a dot and three lower-case letters from a counter of the run
// (aaa, aab, ...).  The caller removes the file when it is done with it.
#ifndef HOST_TEMP_H
#define HOST_TEMP_H

#include <string>

// The value of TMPDIR, the empty text when it is not set.
std::string host_tmpdir_setting();

// Whether dir names a directory this user may read and write in, or the
// directory open on dir_fd is one: the one test of a place for temporary
// files.
bool host_usable_dir(const std::string &dir);
bool host_usable_dir(int dir_fd);

// The directory for temporary files: TMPDIR when it names a writable
// directory, else /tmp when writable, else the current directory; always
// as an absolute path (a relative TMPDIR is taken from the current
// directory), so that its names never read as options to a child program.
std::string host_temp_dir();

// Creates a new temporary file with the prefix in the directory dir (or in
// host_temp_dir() when dir is null or empty).  Returns the descriptor, open
// for reading and writing and not inherited, and stores the name; -1 with
// errno set when no file could be created.
int host_temp_create(const char *prefix, const char *dir, std::string *name);

// The same in the directory open on dir_fd; name receives the name in it.
int host_temp_create_in(int dir_fd, const char *prefix, std::string *name);

// As host_temp_create, but closes the descriptor and only keeps the (now
// existing, empty) file.  Returns 0 or -1.
int host_temp_name(const char *prefix, const char *dir, std::string *name);

#endif
