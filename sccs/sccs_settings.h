// The settings of one tolmach run, in one record: made by the driver from
// the configuration, then the options configured for tolmach, then the
// command line, and passed down to every step that reads them.
#ifndef SCCS_SCCS_SETTINGS_H
#define SCCS_SCCS_SETTINGS_H

struct sccs_settings {
    bool verbose = false; // -v: the input and output names and the revision mapping
    bool strict_locks = false; // strictlocks: the archive's locks are strict
    bool rcscompat = false; // for CVS-style tools (sccs_emit.h)
    bool read_only = true; // writeprotect: the archive is made read-only
};

// The settings from the configuration record of the start-up.
sccs_settings sccs_configured_settings();

#endif
