// Reading the archive text through a handle.  The file is rewound; a
// compressed archive goes through the expander (which hands gzip streams
// to the gzip reader); an encrypted one has its 10 marker bytes skipped
// without being checked again (the classification did that) and every
// later byte deciphered, the counters running on across blocks.
#include "format/marker.h"
#include "archive/archive_text_stream.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include "archive/vc_instance.h"
#include "archive/vc_status.h"

namespace {

// Undeciphered bytes, expanded when the archive is compressed.  A failure
// of the expander leaves its text with the caller.
long raw_read(archive_text_stream &stream, unsigned char *buffer, std::size_t size)
{
    int count = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    if (!stream.expander)
        return codec_read_file(stream.rec->stream, buffer, count);
    int got = lzw_expand_read(*stream.expander, buffer, count);
    if (got < 0)
        vc_note_codec_error(kVcDecompressError, lzw_expand_error(*stream.expander));
    return got;
}

long text_read(void *context, unsigned char *buffer, std::size_t size)
{
    auto &stream = *static_cast<archive_text_stream *>(context);
    if (!stream.open)
        return -1;
    long n = raw_read(stream, buffer, size);
    if (n > 0 && stream.key)
        rotor_crypt(stream.key->working, buffer, static_cast<std::size_t>(n));
    return n;
}

int skip_marker(archive_text_stream &stream)
{
    unsigned char marker[kEncryptMarkerLength];
    std::size_t got = 0;
    while (got < kEncryptMarkerLength) {
        long n = raw_read(stream, marker + got, kEncryptMarkerLength - got);
        if (n < 0)
            return stream.expander ? kVcDecompressError : kVcArchiveReadError;
        if (n == 0)
            return kVcUnexpectedEof;
        got += static_cast<std::size_t>(n);
    }
    return kVcSuccess;
}

} // namespace

int archive_text_open(vc_archive &rec, int handle, archive_text_stream &stream)
{
    stream = archive_text_stream();
    crypt_key *key = nullptr;
    if (rec.encrypted) {
        key = crypt_key_find(handle);
        if (!key)
            return kVcIncorrectPassword;
    }
    if (!rec.stream || std::fseek(rec.stream, 0, SEEK_SET) != 0)
        return kVcArchiveSeekError;
    stream.rec = &rec;
    stream.open = true;
    if (rec.compression != 0) {
        auto expander = std::make_unique<lzw_expander>();
        if (lzw_expand_open(*expander, codec_read_file, rec.stream) != 1) {
            vc_note_codec_error(kVcDecompressError, lzw_expand_error(*expander));
            stream = archive_text_stream();
            return kVcDecompressError;
        }
        stream.expander = std::move(expander);
    }
    if (rec.encrypted) {
        if (int status = skip_marker(stream)) {
            archive_text_close(stream);
            return status;
        }
        crypt_key_restart(*key);
        stream.key = key;
    }
    return kVcSuccess;
}

archive_source archive_text_source(archive_text_stream &stream)
{
    archive_source source;
    source.read = text_read;
    source.context = &stream;
    source.failure_status = stream.expander ? kVcDecompressError : kVcArchiveReadError;
    return source;
}

void archive_text_close(archive_text_stream &stream)
{
    if (!stream.open)
        return;
    if (stream.expander)
        lzw_expand_close(*stream.expander, 0);
    stream = archive_text_stream();
}

int archive_text_read_header(vc_archive &rec, int handle, archive_header &header, bool whole_header)
{
    archive_text_stream stream;
    if (int status = archive_text_open(rec, handle, stream))
        return status;
    archive_scanner scanner;
    archive_scanner_init(scanner, archive_text_source(stream));
    int status = whole_header ? archive_read_header(scanner, header) : archive_read_admin(scanner, header);
    archive_text_close(stream);
    return status;
}
