// The PVCS archive being read: its stream, its name for messages, its size
// (the bound for every skip and seek and the measure of the bounds of the
// texts rebuilt from it), the settings of the run, and the bytes of full
// texts rebuilt from it so far.
#ifndef PVCS_PVCS_INPUT_H
#define PVCS_PVCS_INPUT_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "pvcs/pvcs_settings.h"

struct pvcs_input {
    std::FILE *stream = nullptr;
    std::string name;
    int64_t size = 0;
    const pvcs_settings *settings = &pvcs_default_settings();
    int64_t rebuilt = 0;
};

// Current read offset, or -1.
int64_t input_tell(pvcs_input &in);
// Moves to an absolute offset inside the file (the end included).  Returns
// 0, or -1 (errno 0 when the offset lies outside the file).
int input_seek(pvcs_input &in, int64_t offset);
// Moves forward by count bytes, within the file.  Returns 0 or -1.
int input_skip(pvcs_input &in, int64_t count);

// Prepares errno for a message with the system text: a stream error keeps
// the system's error number, anything else (an early end of file) clears
// it so that no stale text is added.  Returns 1, the with-system-text flag.
int system_text_of(std::FILE *stream);

#endif
