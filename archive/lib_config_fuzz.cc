// Fuzz target of the archive access library's configuration reader: the
// input is read as the system-wide file and then again as the local file
// into one option store, and every option and mapping it configured is
// asked for again by name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/vc_config.h"
#include "archive/vc_instance.h"
#include "archive/vc_names.h"
#include "fuzz/fuzz_input.h"

namespace {

bool known_status(int status)
{
    return status == 0 || status == 28 || status == 201 || status == 208;
}

bool lower_case(const std::string &text)
{
    for (char c : text)
        if (c >= 'A' && c <= 'Z')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzz::write_file("rcs.rc", data, size);
    vc_instance inst;
    inst.in_use = true;
    config_set_defaults(inst);
    if (!known_status(config_read_file(inst, path.c_str(), kVcOptSystem)))
        __builtin_trap();
    if (!known_status(config_read_file(inst, path.c_str(), 0)))
        __builtin_trap();
    for (const vc_option &opt : inst.options) {
        if (!lower_case(opt.name))
            __builtin_trap();
        const char *value = config_get(inst, opt.name, nullptr);
        if (value != nullptr && opt.value && *value == '\0')
            __builtin_trap();
        config_test(inst, opt.name);
        config_test(inst, "no" + opt.name);
        config_test(inst, "Enforce" + opt.name);
    }
    for (size_t i = 0; i < inst.mappings.size(); ++i)
        for (size_t j = i + 1; j < inst.mappings.size(); ++j)
            if (vc_same_name(inst.mappings[i].key, inst.mappings[j].key))
                __builtin_trap();
    config_get(inst, "rcspath", kVcDefaultRcsPath);
    config_get(inst, "rcswork", kVcDefaultRcsWork);
    return 0;
}
