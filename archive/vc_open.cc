#include "codec/magic.h"
#include "archive/vc_archive.h"
#include "archive/vc_names.h"
#include "archive/vc_record.h"
#include "archive/vc_status.h"
#include "codec/gz_reader.h"
#include "host/file.h"
#include "host/path.h"
#include "host/share.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kClassifyBytes = 32;

bool creating_mode(int mode)
{
    return mode == 4 || mode == 6 || mode == 7;
}

bool valid_mode(int mode)
{
    return mode >= 1 && mode <= 7 && mode != 5;
}

// The outcome of opening one file: a status and, for 0 and 19, the record.
struct opened_file {
    int status = kVcSuccess;
    int system_error = 0;
    int handle = 0;
};

opened_file fail(int status, int system_error = 0)
{
    opened_file o;
    o.status = status;
    o.system_error = system_error;
    return o;
}

// Opens the file with the sharing the mode asks for.  A file that is not a
// regular file is refused: reading a pipe or a device could block.
int open_shared(const char *path, int mode, int *fd_out)
{
    int flags = O_RDONLY | (creating_mode(mode) ? O_CREAT : 0);
    host_share share = mode == kVcOpenRead ? kHostDenyWrite : kHostDenyAll;
    struct stat st;
    int fd = host_open_regular(path, flags, share, &st);
    if (fd < 0)
        return errno;
    *fd_out = fd;
    return 0;
}

// Locks the first byte and unlocks it again.  A lock that another open
// holds is reported as such; a lock facility that does not work at all is
// the missing sharing support.
int region_lock_test(int fd)
{
    if (host_lock(fd, 0, 1) == 0) {
        host_unlock(fd, 0, 1);
        return 0;
    }
    return errno;
}

// Classifies the first bytes of a gzip stream's inflated text: 0 for a
// plain archive, 19 for a marked one, 78 for anything else.
int look_inside_gzip(std::FILE *f, const unsigned char first[3])
{
    if (std::fseek(f, 3, SEEK_SET) != 0)
        return kVcGzippedArchive;
    unsigned char text[kClassifyBytes] = {};
    int have = 0;
    gz_reader reader;
    if (gz_open(reader, codec_read_file, f, first) == 1) {
        while (have < int(kClassifyBytes)) {
            int n = gz_read(reader, text + have, int(kClassifyBytes) - have);
            if (n <= 0)
                break;
            have += n;
        }
        gz_close(reader, 0);
    }
    if (have == 0)
        return kVcGzippedArchive;
    int kind = vc_classify(text);
    return kind == kVcSuccess || kind == kVcEncryptedFile ? kind : kVcGzippedArchive;
}

// Reads the first bytes and decides the status, filling in the record.
int classify_stream(std::FILE *f, int mode, vc_archive &rec, int *system_error)
{
    unsigned char head[kClassifyBytes] = {};
    std::size_t n = std::fread(head, 1, sizeof head, f);
    if (std::ferror(f)) {
        *system_error = errno;
        return kVcArchiveReadError;
    }
    if (n == 0 && creating_mode(mode))
        return kVcSuccess;
    if (n < sizeof head)
        return kVcNotVcFile;
    switch (int kind = vc_classify(head)) {
    case kVcSuccess:
        return kVcSuccess;
    case kVcCompressedArchive:
        rec.compression = head[2] & kLzwBitsMask;
        return kVcSuccess;
    case kVcEncryptedFile:
        rec.encrypted = true;
        return kVcEncryptedFile;
    case kVcCompressedEncrypted:
        rec.compression = head[2] & kLzwBitsMask;
        rec.encrypted = true;
        return kVcEncryptedFile;
    case kVcGzippedArchive:
        kind = look_inside_gzip(f, head);
        if (kind != kVcGzippedArchive) {
            rec.compression = 15;
            rec.gzip = true;
            rec.encrypted = kind == kVcEncryptedFile;
        }
        return kind;
    default:
        return kind;
    }
}

opened_file open_and_classify(const vc_instance &inst, const std::string &path, int mode)
{
    int fd = -1;
    if (int err = open_shared(path.c_str(), mode, &fd))
        return fail(kVcCannotOpenArchive, err);
    if (int err = region_lock_test(fd)) {
        host_close(fd);
        return err == EBUSY ? fail(kVcCannotLock, err) : fail(kVcShareNotLoaded);
    }
    std::FILE *f = host_fdopen(fd, "rb");
    if (!f)
        return fail(kVcNoMemory, errno);
    vc_archive rec;
    rec.owner = inst.owner;
    rec.name = path;
    rec.open_mode = mode;
    opened_file o;
    o.status = classify_stream(f, mode, rec, &o.system_error);
    if (o.status != kVcSuccess && o.status != kVcEncryptedFile) {
        std::fclose(f);
        return o;
    }
    if (host_fstat(fileno(f), &rec.status) < 0) {
        int err = errno;
        std::fclose(f);
        return fail(kVcCannotOpenArchive, err);
    }
    rec.stream = f;
    o.handle = vc_store_record(std::move(rec));
    if (o.handle == 0) {
        std::fclose(f);
        return fail(kVcTooManyOpen);
    }
    return o;
}

// Where a name goes to the caller: a string, which takes any name, or the
// caller's buffer, which may be too small for it.
struct name_out {
    std::string *text = nullptr;
    char *buf = nullptr;
    std::size_t size = 0;

    bool put(const std::string &name) const
    {
        if (text) {
            *text = name;
            return true;
        }
        if (name.size() >= size)
            return false;
        std::memcpy(buf, name.c_str(), name.size() + 1);
        return true;
    }
};

bool missing_file(const opened_file &o)
{
    return o.status == kVcCannotOpenArchive && (o.system_error == ENOENT || o.system_error == ENOTDIR);
}

void drop_handle(opened_file &o)
{
    if (o.handle)
        vc_free_record(o.handle);
    o.handle = 0;
}

// Opens the archive behind a working-file name: the first candidate that
// exists decides.
opened_file open_candidates(const vc_instance &inst, const char *name, int mode, const name_out &archive_name)
{
    std::vector<std::string> candidates;
    if (int status = vc_forward_candidates(inst, name, &candidates))
        return fail(status);
    for (const std::string &candidate : candidates) {
        if (!archive_name.put(candidate))
            return fail(kVcBufferTooSmall);
        opened_file o = open_and_classify(inst, candidate, mode);
        if (!missing_file(o))
            return o;
    }
    archive_name.put("");
    if (!candidates.empty() && !archive_name.put(candidates.front()))
        return fail(kVcBufferTooSmall);
    return fail(kVcArchiveMissing);
}

// Two absolute names reach the same file: the same device and inode, or,
// for names of no existing file, the same name (slash and backslash
// equal).  Letter case counts, as it does on this file system.
bool same_file(const std::string &a, const std::string &b)
{
    struct stat sa = {}, sb = {};
    bool a_exists = host_stat(a.c_str(), &sa) == 0;
    bool b_exists = host_stat(b.c_str(), &sb) == 0;
    if (a_exists && b_exists)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return !a_exists && !b_exists && host_dos_path(a) == host_dos_path(b);
}

// Empties the first later name that names the same file as self.
void drop_later_mention(const vc_instance &inst, const char *self, int later_count, char *later[])
{
    if (!later)
        return;
    std::string self_absolute = vc_make_absolute(inst, self);
    for (int i = 0; i < later_count; ++i) {
        if (!later[i] || !*later[i])
            continue;
        if (same_file(self_absolute, vc_make_absolute(inst, later[i]))) {
            later[i][0] = '\0';
            return;
        }
    }
}

} // namespace

namespace {

int open_archive(const char *name, int later_count, char *later[], const name_out &archive_name,
                 const name_out &working_name, int *handle, int mode)
{
    if (handle)
        *handle = 0;
    vc_instance *inst = vc_find_caller();
    if (!inst)
        return kVcInvalidCaller;
    if (!name || !*name)
        return vc_set_status(inst, kVcDoneAllItems);
    if (!valid_mode(mode) || !handle || !archive_name.put("") || !working_name.put(""))
        return vc_set_status(inst, kVcInvalidArgument);

    // The caller's name is taken as written when it exists, else in DOS
    // spelling; the names built from it are used as they come out, so a
    // backslash of a name taken as written never becomes a separator.
    const std::string given = host_name_as_given(name);
    std::string working;
    int mapped = vc_reverse_map(*inst, given, &working);
    opened_file o;
    if (mapped == kVcSuccess) {
        if (!working_name.put(working) || !archive_name.put(given))
            return vc_set_status(inst, kVcBufferTooSmall);
        o = open_and_classify(*inst, given, mode);
    } else {
        if (!working_name.put(given))
            return vc_set_status(inst, kVcBufferTooSmall);
        o = open_candidates(*inst, given.c_str(), mode, archive_name);
    }
    if (o.status == kVcSuccess || o.status == kVcEncryptedFile) {
        drop_later_mention(*inst, given.c_str(), later_count, later);
        *handle = o.handle;
    } else {
        drop_handle(o);
    }
    return vc_set_status(inst, o.status, o.system_error);
}

} // namespace

int vc_open_archive(const char *name, int later_count, char *later[], char *archive_name,
                    std::size_t archive_size, char *working_name, std::size_t working_size, int *handle,
                    int mode)
{
    name_out archive_out {nullptr, archive_name, archive_name ? archive_size : 0};
    name_out working_out {nullptr, working_name, working_name ? working_size : 0};
    return open_archive(name, later_count, later, archive_out, working_out, handle, mode);
}

int vc_open_archive(const char *name, int later_count, char *later[], std::string *archive_name,
                    std::string *working_name, int *handle, int mode)
{
    name_out archive_out {archive_name};
    name_out working_out {working_name};
    if (!archive_name || !working_name)
        archive_out = working_out = name_out {};
    return open_archive(name, later_count, later, archive_out, working_out, handle, mode);
}

int vc_close_archive(int handle)
{
    vc_instance *inst = nullptr;
    int status = 0;
    if (!vc_caller_record(handle, &inst, &status))
        return status;
    vc_free_record(handle);
    return vc_set_status(inst, kVcSuccess);
}
