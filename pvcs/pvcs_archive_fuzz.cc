// Fuzz target of birrow's reading of a PVCS archive: the record reader
// with its delta pre-scan, then, for an archive in translation mode, the
// archive writer that turns every delta into an edit script (to a memory
// stream), which must parse and rebuild every revision when complete
// (testing/archive_check.h).  An archive in full-text mode has every revision's text rebuilt
// in temporary files in the writer's order, without running the difference
// program.  The input is the PVCS archive, read from memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/diag.h"
#include "testing/archive_check.h"
#include "fuzz/fuzz_input.h"
#include "pvcs/pvcs_archive.h"
#include "pvcs/pvcs_convert.h"
#include "pvcs/pvcs_input.h"
#include "pvcs/pvcs_text.h"

namespace {

int rebuild_list(pvcs_input &in, pvcs_revision *base, std::vector<std::unique_ptr<pvcs_revision>> &list);

// A branch node's revisions, then the branches of each, as the writer does.
int rebuild_branches(pvcs_input &in, pvcs_revision &rev)
{
    for (size_t i = rev.children.size(); i-- > 0;)
        if (rebuild_list(in, &rev, rev.children[i]->children) != 0)
            return -1;
    return 0;
}

int rebuild_list(pvcs_input &in, pvcs_revision *base, std::vector<std::unique_ptr<pvcs_revision>> &list)
{
    pvcs_revision *pred = base;
    for (auto &node : list) {
        if (build_revision_text(in, pred, *node, nullptr) != 0)
            return -1;
        if (pred != base)
            remove_revision_text(*pred);
        if (rebuild_branches(in, *node) != 0)
            return -1;
        pred = node.get();
    }
    if (pred != base)
        remove_revision_text(*pred);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    diag_set_program("birrow");
    diag_set_quiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::memory_stream stream(data, size);
    pvcs_settings settings;
    settings.century = size % 2 == 0;
    settings.rcscompat = size % 3 == 1;
    pvcs_input in;
    in.stream = stream.get();
    in.name = "fuzz.c_v";
    in.size = static_cast<int64_t>(size);
    in.settings = &settings;
    pvcs_archive archive;
    char *text = nullptr;
    size_t text_size = 0;
    std::FILE *out = nullptr;
    bool read = false, full_text = false;
    // Full texts need the difference program: those archives are rebuilt
    // here instead of written.
    auto opener = [&](const pvcs_archive &a, std::string *name) -> std::FILE * {
        read = true;
        if (a.revisions.empty() || !a.work_name)
            __builtin_trap();
        full_text = full_text_mode(a);
        if (full_text)
            return nullptr;
        *name = "fuzz.c";
        out = open_memstream(&text, &text_size);
        if (out == nullptr)
            std::abort();
        return out;
    };
    if (pvcs_convert(in, archive, opener, false)) {
        std::fflush(out);
        rcs_testing::check_archive_or_trap(std::string_view(text, text_size));
    }
    if (out)
        std::fclose(out);
    std::free(text);
    if (read && full_text)
        rebuild_list(in, nullptr, archive.revisions);
    free_pvcs_archive(archive);
    return 0;
}
