// Fuzz target of the reading of -F list files: the input is the list file,
// read twice in one list, followed by one command-line name; every name is
// then parsed as an rcspath value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/archpath.h"
#include "common/diag.h"
#include "common/inputlist.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    diag_set_program("tolmach");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzz::write_file("names.lst", data, size);
    std::string arg = "S.Command\\Line.C";
    char *argv[] = {arg.data()};
    std::vector<std::string> names = build_input_list({path, path}, 1, argv);
    if (names.empty() || names.back() != "S.Command/Line.C")
        std::abort();
    for (const std::string &name : names) {
        if (name.size() > kListLineMax)
            std::abort();
        path_list_parse("fuzz", name.c_str());
    }
    return 0;
}
