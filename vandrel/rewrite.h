// Rewriting one old-form encrypted archive as the marker line "#!encrypt\n"
// followed by its previous content, expanded and compressed again with the
// same maximum code width when it is a compress stream.
#ifndef VANDREL_REWRITE_H
#define VANDREL_REWRITE_H

#include <string>

// Rewrites the archive through a temporary file and renames it over the
// archive, then gives it mode.  Returns 0 or 1.  A conversion that fails
// before the rename leaves the archive as it was and no temporary file.
// An archive name that is a symbolic link converts the file it points to.
int rewrite_with_marker(const std::string &archive, unsigned mode);

#endif
