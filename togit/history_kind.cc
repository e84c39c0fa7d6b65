/*
 * Classifies a file, trying SCCS by name and leading bytes first; a file that fails either is
 * still tried as PVCS.
 */
#include "togit/history_kind.h"

#include "common/dirinput.h"
#include "host/path.h"
#include "pvcs/pvcs_sniff.h"

history_kind kind_of(const std::string &path)
{
    std::string base = host_base_name(path);
    if (base.compare(0, 2, "s.") == 0 && input_leading_bytes(path, 2) == "\001h")
        return history_kind::kSccs;
    if (pvcs_is_archive(path))
        return history_kind::kPvcs;
    return history_kind::kNone;
}
