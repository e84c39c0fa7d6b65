// Instance slots: one per registered calling program.
//
// A slot belongs to the process identity of its caller; on this host one
// process is one caller, identified by its process id.  Every operation of
// the library first looks up the caller's slot and fails with status 8
// when there is none.  The slot keeps the caller's last status and system
// error number, its option store and mapping entries, its user name and
// the current directory that names are made absolute against.
#ifndef ARCHIVE_VC_INSTANCE_H
#define ARCHIVE_VC_INSTANCE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

constexpr int kVcInstanceSlots = 10;

// Option flags.
enum : unsigned {
    kVcOptNegated = 1u << 0,
    kVcOptEnforced = 1u << 2,
    kVcOptSystem = 1u << 4,
};

struct vc_option {
    std::string name; // lower case
    std::optional<std::string> value; // none for a switch
    unsigned flags = 0;
};

// A worktoarch entry: a working root and the archive pattern for it.
struct vc_mapping {
    std::string key; // as written; recognised without regard to case
    std::string pattern;
};

struct vc_instance {
    bool in_use = false;
    long owner = 0;
    int status = 0;
    int system_error = 0;
    std::vector<vc_option> options; // newest first
    std::vector<vc_mapping> mappings; // newest first
    std::string cwd; // absolute, fixed at registration
    std::string user;
    // Texts of the last expander and compressor failures (status 22, 23).
    std::string decompress_error;
    std::string compress_error;
};

// The identity of the calling program: the process id, unless a caller
// that hosts several clients in one process (a test) chose one.
long vc_caller_identity();
void vc_set_caller_identity(long identity);

// The caller's slot, or null when it is not registered.
vc_instance *vc_find_caller();
// A free slot marked as the caller's, or null when all are in use.
vc_instance *vc_take_slot();
// Empties the slot and frees it.
void vc_release_slot(vc_instance *inst);

// Stores status and system error number in the instance and returns status.
int vc_set_status(vc_instance *inst, int status, int system_error = 0);

// Keeps a system error number in the caller's instance, so that the next
// report of a code from 200 up carries its text.  No effect for a caller
// that is not registered.
void vc_note_system_error(int errnum);
// The system error number kept for the caller, 0 when none.
int vc_caller_system_error();

// Keeps the error text of the codec stream whose failure gave code (22
// for the expander, 23 for the compressor) in the caller's instance, so
// that the next report of code carries it.  No effect for a caller that is
// not registered or another code.
void vc_note_codec_error(int code, const char *text);
// The codec error text kept for the caller and code, empty when none.
const char *vc_caller_codec_error(int code);

#endif
