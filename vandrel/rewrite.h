// Rewriting one old-form encrypted archive as the marker line "#!encrypt\n"
// followed by its previous content, expanded and compressed again with the
// same maximum code width when it is a compress stream.
#ifndef VANDREL_REWRITE_H
#define VANDREL_REWRITE_H

#include <string>

// The result of rewrite_with_marker when another run has the archive open,
// or has replaced it since it was classified: nothing was done or
// reported, and the archive is to be classified again.
constexpr int kRewriteBusy = 2;

// Rewrites the archive through a temporary file and renames it over the
// archive, announcing the conversion once the archive is open and known to
// need it.  The temporary file gets the archive's owner and group (where
// the system permits) and its old mode without the write bits, limited to
// mode, before the rename.  Returns 0, 1 or kRewriteBusy.  A conversion
// that fails, or finds the archive changed while it was copied, leaves the
// archive as it is and no temporary file.  The archive's directory is
// opened once and the copy made, renamed and removed through it.  An archive name that is a
// symbolic link converts the file it points to, under the rule of
// host/link.h; an archive with other hard links is refused.
int rewrite_with_marker(const std::string &archive, unsigned mode);

#endif
