#include "codec/magic.h"
#include "format/marker.h"
#include "archive/vc_instance.h"
#include "archive/vc_status.h"
#include "codec/lzw_compress.h"
#include "codec/lzw_expand.h"
#include "host/file.h"
#include "host/guard.h"
#include "host/link.h"
#include "host/path.h"
#include "host/walk.h"
#include "host/share.h"
#include "host/signals.h"
#include "vandrel/rewrite.h"
#include "vandrel/copy_pipe.h"
#include "vandrel/temp_place.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kTempPrefix = "fmt";
// Large stream buffers keep the system calls few on archives of many MB.
constexpr std::size_t kStreamBuffer = 1 << 20;

// The state of one conversion: the two streams, how their last failures
// ended, the codecs and the output thread of a compress stream, and the
// byte functions the copy uses (straight to the streams, or through the
// codecs).  The codec callbacks get it back as their context.
struct rewrite_job;
int default_read(void *context, void *buffer, int count);
int default_write(void *context, const void *buffer, int count);

struct rewrite_job {
    std::FILE *input = nullptr;
    std::FILE *output = nullptr;
    // Kept where the read or write failed, which may be another thread.
    int read_errno = 0;
    int write_errno = 0;
    // While the codecs run, the compressed bytes go to the output thread.
    bool output_threaded = false;
    bool codecs_started = false;
    lzw_expander expander;
    lzw_compressor compressor;
    output_worker output_thread;
    codec_read_fn read_bytes = default_read;
    codec_write_fn write_bytes = default_write;
};

// The codecs call these for every group of codes, a few bytes at a time;
// each stream is only ever used by one thread, so the stream functions
// that take no lock serve.
int default_read(void *context, void *buffer, int count)
{
    rewrite_job &r = *static_cast<rewrite_job *>(context);
    std::size_t n = fread_unlocked(buffer, 1, std::size_t(count), r.input);
    if (n == 0 && std::ferror(r.input)) {
        r.read_errno = errno;
        return -1;
    }
    return int(n);
}

int stream_write(void *context, const void *buffer, int count)
{
    rewrite_job &r = *static_cast<rewrite_job *>(context);
    std::size_t n = fwrite_unlocked(buffer, 1, std::size_t(count), r.output);
    if (n < std::size_t(count) && !r.write_errno)
        r.write_errno = errno;
    return int(n);
}

int default_write(void *context, const void *buffer, int count)
{
    rewrite_job &r = *static_cast<rewrite_job *>(context);
    return r.output_threaded ? output_thread_write(&r.output_thread, buffer, count)
                             : stream_write(context, buffer, count);
}

int expanded_read(void *context, void *buffer, int count)
{
    return lzw_expand_read(static_cast<rewrite_job *>(context)->expander, buffer, count);
}

int compressed_write(void *context, const void *buffer, int count)
{
    return lzw_compress_write(static_cast<rewrite_job *>(context)->compressor, buffer, count);
}

bool compress_magic(const unsigned char *b, std::size_t n)
{
    return n >= 3 && lzw_magic(b, n);
}

bool rewind_input(rewrite_job &r)
{
    std::clearerr(r.input);
    return std::fseek(r.input, 0, SEEK_SET) == 0;
}

// Reads up to count bytes of the archive's content, through the expander
// for a compress stream, and rewinds.  Used to see whether another run has
// put the marker in since the library classified the file.
std::size_t peek_content(rewrite_job &r, unsigned char *buf, std::size_t count)
{
    unsigned char head[3];
    std::size_t n = std::fread(head, 1, sizeof head, r.input);
    std::size_t have = 0;
    rewind_input(r);
    if (!compress_magic(head, n)) {
        have = std::fread(buf, 1, count, r.input);
    } else if (lzw_expand_open(r.expander, default_read, &r) == 1) {
        int got = 0;
        while (have < count && (got = lzw_expand_read(r.expander, buf + have, int(count - have))) > 0)
            have += std::size_t(got);
        lzw_expand_close(r.expander, 1);
    }
    rewind_input(r);
    return have;
}

bool already_marked(rewrite_job &r)
{
    unsigned char first[kEncryptMarkerLength];
    return peek_content(r, first, sizeof first) == sizeof first &&
        std::memcmp(first, kEncryptMarker, kEncryptMarkerLength) == 0;
}

// Starts the codecs when the archive is a compress stream.  Returns 0, or
// the status (22, 23) of a codec that cannot be started, whose text the
// caller's instance then keeps.
int setup_codecs(rewrite_job &r)
{
    unsigned char head[3];
    std::size_t n = std::fread(head, 1, sizeof head, r.input);
    rewind_input(r);
    if (!compress_magic(head, n))
        return kVcSuccess;
    int maxbits = head[2] & kLzwBitsMask;
    if (lzw_expand_open(r.expander, default_read, &r) != 1) {
        vc_note_codec_error(kVcDecompressError, lzw_expand_error(r.expander));
        return kVcDecompressError;
    }
    if (lzw_compress_open(r.compressor, default_write, &r, maxbits) != 0) {
        vc_note_codec_error(kVcCompressError, lzw_compress_error(r.compressor));
        lzw_expand_close(r.expander, 0);
        return kVcCompressError;
    }
    r.read_bytes = expanded_read;
    r.write_bytes = compressed_write;
    r.codecs_started = true;
    output_thread_start(r.output_thread, stream_write, &r);
    r.output_threaded = true;
    return kVcSuccess;
}

void finish_codecs(rewrite_job &r)
{
    if (!r.codecs_started)
        return;
    lzw_compress_close(r.compressor, 0);
    output_thread_finish(r.output_thread);
    r.output_threaded = false;
    lzw_expand_close(r.expander, 0);
    r.read_bytes = default_read;
    r.write_bytes = default_write;
    r.codecs_started = false;
}

// The marker, then every byte of the old content; expanding and
// compressing overlap when the codecs run.  Returns false when the copy
// ended in a read failure.
bool copy_with_marker(rewrite_job &r)
{
    r.write_bytes(&r, kEncryptMarker, kEncryptMarkerLength);
    return r.codecs_started ? pipelined_copy(r.read_bytes, &r, r.write_bytes, &r)
                            : plain_copy(r.read_bytes, &r, r.write_bytes, &r);
}

// How opening the archive for the copy ended.
enum class opened_archive { kOpened, kBusy, kFailed };

// Where the archive lives: the directory that holds the file converted,
// opened once under the link rule, the file's name in it, and the
// temporary copy's directory and name.
struct rewrite_place {
    host_dir dir;
    std::string base;
    temp_place temp_dir;
    host_guarded_file temp; // the copy, removed should the run stop before the rename
    std::string temp_shown() const { return temp_dir.name + "/" + temp.name(); }
};

bool same_time(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The archive under its name is still the file opened at the start, as it
// was then: nothing was appended or changed while it was copied.
bool unchanged(const rewrite_place &p, const struct stat &start)
{
    struct stat now;
    return host_lstat_at(p.dir.fd(), p.base.c_str(), &now) == 0 && host_same_file(now, start) &&
        now.st_size == start.st_size && same_time(now.st_mtim, start.st_mtim) &&
        same_time(now.st_ctim, start.st_ctim);
}

// Opens the archive by the name it was given, for reading, denying every
// other open until the copy has been renamed over it: another run that
// meets it waits and classifies it again.  A file that is not a regular
// file is refused rather than read (a pipe could block).  The directory
// of target, the name to be replaced, is opened once (p->dir, the name in
// it p->base), and the file named there must be the one opened; one
// replaced since (by another run's conversion, or a link changed) counts
// as busy, to be classified again.  st receives its status.
opened_archive open_archive(const std::string &name, const std::string &target, struct stat *st,
                            std::FILE **in, rewrite_place *p)
{
    int fd = host_open_regular(name.c_str(), O_RDONLY, kHostDenyAll, st);
    if (fd < 0)
        return errno == EBUSY ? opened_archive::kBusy : opened_archive::kFailed;
    bool refused = false;
    p->dir = host_walk_parent(target.c_str(), &p->base, &refused);
    if (!p->dir.valid()) {
        host_close(fd);
        return opened_archive::kFailed;
    }
    struct stat there;
    if (host_lstat_at(p->dir.fd(), p->base.c_str(), &there) != 0 || !host_same_file(there, *st)) {
        host_close(fd);
        return opened_archive::kBusy;
    }
    *in = host_fdopen(fd, "rb"); // closes fd when it fails
    if (!*in)
        return opened_archive::kFailed;
    return opened_archive::kOpened;
}

// Gives the temporary file the archive's owner and group, as far as the
// system lets this user, and the archive's mode without its write bits.
void keep_owner_and_mode(int fd, const struct stat &archive, unsigned limit)
{
    // Where the owner cannot be given away, the group may still be kept.
    if (host_fchown(fd, archive.st_uid, archive.st_gid) != 0)
        host_fchown(fd, uid_t(-1), archive.st_gid);
    host_fchmod(fd, archive.st_mode & ~static_cast<mode_t>(0222) & limit);
}

// Flushes and closes the temporary file; false on failure.
bool close_output(rewrite_job &r)
{
    int err = r.write_errno;
    bool ok = !std::ferror(r.output);
    if (ok && std::fflush(r.output) != 0) {
        ok = false;
        err = errno;
    }
    if (std::fclose(r.output) != 0) {
        ok = false;
        err = errno;
    }
    r.output = nullptr;
    if (!ok)
        vc_note_system_error(err);
    return ok;
}

void close_streams(rewrite_job &r)
{
    if (r.input)
        std::fclose(r.input);
    if (r.output)
        std::fclose(r.output);
    r.input = r.output = nullptr;
}

// Copies the archive into the open temporary file and closes that; the
// archive stays open, and so denied to other runs, until the copy has
// replaced it.  False after reporting a failure.
bool copy_archive(rewrite_job &r, const std::string &shown, const std::string &temp)
{
    r.read_errno = r.write_errno = 0;
    if (int status = setup_codecs(r)) {
        close_streams(r);
        vc_note_system_error(0);
        vc_report(status, "%s", shown.c_str());
        return false;
    }
    bool copied = copy_with_marker(r);
    finish_codecs(r);

    bool result = true;
    if (std::ferror(r.input) || !copied) {
        vc_note_system_error(r.read_errno);
        vc_report(kVcArchiveReadError, "%s: ", shown.c_str());
        result = false;
    }
    vc_note_system_error(0);
    if (!close_output(r)) {
        vc_report(kVcTempWriteError, "%s: ", temp.c_str());
        result = false;
    }
    return result;
}

// A signal that ends the run removes the temporary copy, so that a
// stopped conversion leaves the archive as it was and no temporary file
// behind, and then ends the run by that signal.  A write past the file
// size limit fails like any other write failure and is reported, instead
// of ending the run with the temporary file left behind.  Installed on the
// first conversion.
void catch_signals()
{
    static bool caught = false;
    if (caught)
        return;
    host_guard_catch(host_signal_default_and_raise);
    host_set_signal_action(SIGXFSZ, SIG_IGN);
    caught = true;
}

// Removes the temporary file of a conversion that did not happen.
int drop_temp(rewrite_job &r, rewrite_place &p, int result)
{
    close_streams(r);
    p.temp.remove();
    return result;
}

// The file the archive name stands for: a symbolic link is followed, so
// that the file it points to is converted and the link stays a link, but
// only under the rule of host/link.h, for the link and for the directory
// it is in.  Empty, after reporting, when the rule refuses it.
std::string target_of(const std::string &archive)
{
    for (const std::string &name : {host_directory_of(archive), archive}) {
        if (!host_may_follow(name.c_str())) {
            vc_report(0, "%s: %s", name.c_str(), host_link_refusal());
            return "";
        }
    }
    struct stat st;
    if (host_lstat(archive.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return archive;
    std::string target = host_realpath(archive.c_str());
    return target.empty() ? archive : target;
}

} // namespace

int rewrite_with_marker(const std::string &archive_name, unsigned mode)
{
    const std::string archive = target_of(archive_name);
    if (archive.empty())
        return 1;
    rewrite_job r;
    rewrite_place p;
    struct stat st = {};
    switch (open_archive(archive_name, archive, &st, &r.input, &p)) {
    case opened_archive::kBusy:
        return kRewriteBusy;
    case opened_archive::kFailed:
        return vc_report(-1, "%s: Unable to open file", archive_name.c_str());
    case opened_archive::kOpened:
        break;
    }
    // Replacing one name of a file with several would split it from the
    // others silently.
    if (st.st_nlink > 1) {
        close_streams(r);
        return vc_report(0, "%s: Archive has other hard links; not converted", archive_name.c_str());
    }
    // Another run may have put the marker in since the library looked.
    if (already_marked(r)) {
        close_streams(r);
        vc_report(0, "%s: Archive has new encryption format.", archive_name.c_str());
        return 0;
    }
    vc_report(0, "Converting encrypted archive %s", archive_name.c_str());

    p.temp_dir = temp_directory(p.dir, archive);
    catch_signals();
    int fd = p.temp_dir.dir.valid() ? p.temp.create_temp(p.temp_dir.dir.fd(), kTempPrefix) : -1;
    if (fd < 0) {
        close_streams(r);
        if (!p.temp_dir.dir.valid() || errno == EEXIST)
            return vc_report(0, "Unable to create temporary filename");
        return vc_report(-1, "Unable to open file");
    }
    r.output = host_fdopen(fd, "wb");
    if (!r.output)
        return drop_temp(r, p, vc_report(-1, "Unable to open file"));
    setvbuf(r.output, nullptr, _IOFBF, kStreamBuffer);
    setvbuf(r.input, nullptr, _IOFBF, kStreamBuffer);
    keep_owner_and_mode(fileno(r.output), st, mode);

    if (!copy_archive(r, archive_name, p.temp_shown()))
        return drop_temp(r, p, 1);
    // What was written to the archive while it was copied (by a program
    // that ignores its sharing) would be lost under the copy: the archive
    // stays as it is.
    if (!unchanged(p, st))
        return drop_temp(
            r, p,
            vc_report(0, "%s: Archive changed while it was converted; left as it was", archive_name.c_str()));
    if (p.temp.rename_to(p.dir.fd(), p.base) != 0) {
        // The archive is as it was: its converted copy goes.
        int err = errno;
        close_streams(r);
        p.temp.remove();
        errno = err;
        return vc_report(-1, "Unable to rename temporary file %s to %s", p.temp_shown().c_str(),
                         archive_name.c_str());
    }
    close_streams(r);
    return 0;
}
