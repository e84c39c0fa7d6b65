// The re-encryption tool's work on its command-line names: ask the VC
// library what each file is, and rewrite an old-form encrypted archive (one
// that no kind of file matches) with the marker line in front.
#ifndef VANDREL_DRIVER_H
#define VANDREL_DRIVER_H

// Limit on the converted archive's mode when the library names none: no
// limit, the archive keeps its old mode without the write bits.
constexpr unsigned kVandrelDefaultMode = 07777;

// Handles one name; later holds the remaining_count names after it, of
// which the library may empty one that names the same file.  Returns 0
// when the name was converted or needed no conversion, 1 on failure.
int convert_archive(const char *name, int remaining_count, char *later[]);

// The whole program: the exit status for the arguments.
int vandrel_main(int argc, char *argv[]);

#endif
