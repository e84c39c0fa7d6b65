// Fuzz target of the difference search: the input is split into FILE1 and
// FILE2 (the first two bytes give where), and the script from one to the
// other must rebuild FILE2 exactly and keep to the script rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "diffb/byte_diff.h"
#include "diffb/edit_script.h"
#include "testing/archive_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t cut = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
    std::string a(reinterpret_cast<const char *>(data) + 2, cut);
    std::string b(reinterpret_cast<const char *>(data) + 2 + cut, size - 2 - cut);
    byte_view va(reinterpret_cast<const unsigned char *>(a.data()), a.size());
    byte_view vb(reinterpret_cast<const unsigned char *>(b.data()), b.size());
    std::string script;
    for (const diff_hunk &h : diff_bytes(va, vb))
        append_hunk(script, h, vb);
    std::string rebuilt, error;
    if (!rcs_testing::apply_script(a, script, true, rebuilt, &error, {.empty_adds = false}) || rebuilt != b)
        std::abort();
    if (script.empty() != (a == b))
        std::abort();
    return 0;
}
