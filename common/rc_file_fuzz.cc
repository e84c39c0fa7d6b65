// Fuzz target of the converters' reading of rcs.rc files: the input is
// read as the system and the local file (every line kind, rcspath parsing,
// program option strings), and also taken as one option string and one
// user name.
#include <cstddef>
#include <cstdint>

#include "common/config.h"
#include "common/options.h"
#include "common/diag.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    diag_set_program("tolmach");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzz::write_file("rcs.rc", data, size);
    config_load(path.c_str(), path.c_str(), config_local::kFound, kProgTolmach);
    std::string text(reinterpret_cast<const char *>(data), size);
    parse_option_string(text.c_str());
    check_user_name(text.data());
    return 0;
}
