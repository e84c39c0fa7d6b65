// Reading the archive text through a handle.  The file is rewound; a
// compressed archive goes through the expander (which hands gzip streams
// to the gzip reader); an encrypted one has its 10 marker bytes skipped
// without being checked again (the classification did that) and every
// later byte deciphered, the counters running on across blocks.
#include "codec/magic.h"
#include "archive/archive_text_stream.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "archive/vc_status.h"
#include "codec/lzw_expand.h"

namespace {

// The file of the one open stream: the expander has a single state, so only
// one stream may be open at a time.
std::FILE *active_file = nullptr;

// Undeciphered bytes, expanded when the archive is compressed.
long raw_read(ArchiveTextStream &stream, unsigned char *buffer, std::size_t size)
{
    int count = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    return stream.expanding ? lzw_expand_read(buffer, count)
                            : codec_read_file(stream.rec->stream, buffer, count);
}

long text_read(void *context, unsigned char *buffer, std::size_t size)
{
    auto &stream = *static_cast<ArchiveTextStream *>(context);
    if (!stream.open)
        return -1;
    long n = raw_read(stream, buffer, size);
    if (n > 0 && stream.key)
        rotor_crypt(stream.key->working, buffer, static_cast<std::size_t>(n));
    return n;
}

int skip_marker(ArchiveTextStream &stream)
{
    unsigned char marker[kEncryptMarkerLength];
    std::size_t got = 0;
    while (got < kEncryptMarkerLength) {
        long n = raw_read(stream, marker + got, kEncryptMarkerLength - got);
        if (n < 0)
            return stream.expanding ? VC_DECOMPRESS_ERROR : VC_ARCHIVE_READ_ERROR;
        if (n == 0)
            return VC_UNEXPECTED_EOF;
        got += static_cast<std::size_t>(n);
    }
    return VC_SUCCESS;
}

} // namespace

int archive_text_open(VcArchive &rec, int handle, ArchiveTextStream &stream)
{
    stream = ArchiveTextStream();
    if (active_file)
        return VC_INVALID_ARGUMENT;
    CryptKey *key = nullptr;
    if (rec.encrypted) {
        key = crypt_key_find(handle);
        if (!key)
            return VC_INCORRECT_PASSWORD;
    }
    if (!rec.stream || std::fseek(rec.stream, 0, SEEK_SET) != 0)
        return VC_ARCHIVE_SEEK_ERROR;
    active_file = rec.stream;
    stream.rec = &rec;
    stream.open = true;
    if (rec.compression != 0) {
        if (lzw_expand_open(codec_read_file, rec.stream) != 1) {
            active_file = nullptr;
            stream = ArchiveTextStream();
            return VC_DECOMPRESS_ERROR;
        }
        stream.expanding = true;
    }
    if (rec.encrypted) {
        if (int status = skip_marker(stream)) {
            archive_text_close(stream);
            return status;
        }
        crypt_key_restart(*key);
        stream.key = key;
    }
    return VC_SUCCESS;
}

ArchiveTextSource archive_text_source(ArchiveTextStream &stream)
{
    ArchiveTextSource source;
    source.read = text_read;
    source.context = &stream;
    source.failure_status = stream.expanding ? VC_DECOMPRESS_ERROR : VC_ARCHIVE_READ_ERROR;
    return source;
}

void archive_text_close(ArchiveTextStream &stream)
{
    if (!stream.open)
        return;
    if (stream.expanding)
        lzw_expand_close(0);
    active_file = nullptr;
    stream = ArchiveTextStream();
}

int archive_text_read_header(VcArchive &rec, int handle, ArchiveHeader &header, bool whole_header)
{
    ArchiveTextStream stream;
    if (int status = archive_text_open(rec, handle, stream))
        return status;
    ArchiveScanner scanner;
    archive_scanner_init(scanner, archive_text_source(stream));
    int status = whole_header ? archive_read_header(scanner, header) : archive_read_admin(scanner, header);
    archive_text_close(stream);
    return status;
}
