// Fuzz target of the archive access library's opening of an archive file:
// the classification of its first 32 bytes (the look inside a gzip stream
// included), the reading of the admin section through the expander, and
// for a marked encrypted archive the password check that deciphers and
// parses the admin section.  The input is the archive file, written to a
// temporary directory and opened by its archive name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "archive/cipher_password.h"
#include "archive/vc_archive.h"
#include "fuzz/fuzz_input.h"

namespace {

bool known_class(int c)
{
    switch (c) {
    case 0:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 78:
        return true;
    default:
        return false;
    }
}

// What opening must give for a file of that class.
bool status_fits(int cls, int status)
{
    switch (cls) {
    case 0:
    case 18:
        return status == 0;
    case 19:
    case 20:
        return status == 19;
    case 78:
        return status == 0 || status == 19 || status == 78;
    default:
        return status == cls;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // No system-wide configuration: ROOTDIR names the (empty) work directory.
    setenv("ROOTDIR", fuzz::work_dir().c_str(), 1);
    unsetenv("RCSPATH");
    unsetenv("RCSWORK");
    if (vc_init() != 0)
        std::abort();
    std::string rcs = fuzz::work_dir() + "/rcs";
    mkdir(rcs.c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int cls = 15;
    if (size >= 32) {
        unsigned char first[32];
        std::memcpy(first, data, 32);
        cls = vc_classify(first);
        if (!known_class(cls))
            __builtin_trap();
    }
    std::string path = fuzz::write_file("rcs/fuzz.c", data, size);
    char archive_name[2048], working_name[2048];
    int handle = -1;
    int status = vc_open_archive(path.c_str(), 0, nullptr, archive_name, sizeof archive_name, working_name,
                                 sizeof working_name, &handle, kVcOpenRead);
    if (!status_fits(cls, status))
        __builtin_trap();
    if ((status == 0 || status == 19) != (handle != 0))
        __builtin_trap();
    if (handle == 0)
        return 0;
    unsigned char mode[2];
    int info = vc_archive_info(handle, kVcInfoFileMode, mode, sizeof mode);
    if (status == 19) {
        if (info != 21)
            __builtin_trap(); // no password yet
        char password[] = "secret";
        int attached = vc_attach_password(handle, password);
        if (password[0] != '\0')
            __builtin_trap(); // the password is wiped
        if (attached == 0)
            vc_archive_info(handle, kVcInfoFileMode, mode, sizeof mode);
    }
    if (vc_close_archive(handle) != 0)
        __builtin_trap();
    return 0;
}
