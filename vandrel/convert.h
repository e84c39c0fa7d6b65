// The re-encryption tool's work on one command-line name: ask the VC
// library what the file is, and rewrite an old-form encrypted archive (one
// that no kind of file matches) as the marker line "#!encrypt\n" followed
// by its previous content, expanded and compressed again with the same
// maximum code width when it is a compress stream.
#ifndef VANDREL_CONVERT_H
#define VANDREL_CONVERT_H

#include <string>

// Size of the archive-name and working-name buffers handed to the library.
constexpr int kVandrelNameBuffer = 200;
// Mode given to a converted archive when the library names none: read-only.
constexpr unsigned kVandrelDefaultMode = 0440;

// Handles one name; later holds the remaining_count names after it, of
// which the library may empty one that names the same file.  Returns 0
// when the name was converted or needed no conversion, 1 on failure.
int convert_archive(const char *name, int remaining_count, char *later[]);

// Rewrites the archive through a temporary file and renames it over the
// archive, then gives it mode.  Returns 0 or 1.  A conversion that fails
// before the rename leaves the archive as it was and no temporary file.
// An archive name that is a symbolic link converts the file it points to.
int rewrite_with_marker(const std::string &archive, unsigned mode);

// The whole program: the exit status for the arguments.
int vandrel_main(int argc, char *argv[]);

#endif
