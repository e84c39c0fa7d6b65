// gzip reader: the header is parsed here, the deflate blocks are decoded by
// zlib's raw inflate, and inflated bytes are handed out of the window.
#include "codec/magic.h"
#include "codec/gz_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "codec/gz_internal.h"
#include "codec/lzw_error.h"
#include "codec/lzw_expand.h"

namespace {

// Header flags.
constexpr int kFlagHeaderCrc = 0x02;
// This bit, kFlagName and kFlagComment each announce an optional field that parse_header has to
// skip before the deflate data starts.
constexpr int kFlagExtra = 0x04;
constexpr int kFlagName = 0x08;
constexpr int kFlagComment = 0x10;
constexpr int kFlagsReserved = 0xE0;
constexpr int kMethodDeflate = 8;

// Modification time (4), extra flags (1) and operating system (1).
constexpr int kFixedHeaderRest = 6;

} // namespace

// While a stream is open, zs.next_in points into input, so that vector must not be reallocated.
// win_pos never passes win_end.
struct gz_reader_state {
    codec_read_fn read = nullptr;
    void *context = nullptr;
    bool open = false;
    bool ended = false; // the last block has been inflated
    bool failed = false;
    bool input_end = false; // the read function has nothing more
    bool input_failed = false;
    std::vector<unsigned char> input;
    std::vector<unsigned char> window;
    std::size_t win_pos = 0; // next window byte to hand out
    std::size_t win_end = 0;
    z_stream zs {};
    // True only between a successful inflateInit2 and its inflateEnd, so zlib's memory is released
    // exactly once.
    bool zs_ready = false;
    expand_error error;
    char message[kCodecMessageSize] = {};
};

gz_reader::gz_reader() : state_(std::make_unique<gz_reader_state>())
{
}

gz_reader::~gz_reader()
{
    if (state_->zs_ready)
        inflateEnd(&state_->zs);
}

namespace {

void release(gz_reader_state &st)
{
    if (st.zs_ready)
        inflateEnd(&st.zs);
    st.zs_ready = false;
    std::vector<unsigned char>().swap(st.input);
    std::vector<unsigned char>().swap(st.window);
}

// Refills the empty input buffer.  Returns false when nothing came.
bool refill(gz_reader_state &st)
{
    if (st.input_end)
        return false;
    int got = st.read(st.context, st.input.data(), kGzInputSize);
    // Zero and a negative result both set input_end, so read is not called again for this stream
    // and every later refill fails at once.
    if (got <= 0) {
        st.input_end = true;
        st.input_failed = got < 0;
        return false;
    }
    st.zs.next_in = st.input.data();
    st.zs.avail_in = unsigned(std::min(got, kGzInputSize));
    return true;
}

// Next header byte, -1 when the input has ended.
int header_byte(gz_reader_state &st)
{
    if (st.zs.avail_in == 0 && !refill(st))
        return -1;
    // The header is read through the same cursor that inflate uses later, so no byte has to be
    // pushed back when the header ends.
    --st.zs.avail_in;
    return *st.zs.next_in++;
}

bool skip_bytes(gz_reader_state &st, long count)
{
    for (; count > 0; --count)
        if (header_byte(st) < 0)
            return false;
    return true;
}

bool skip_text(gz_reader_state &st)
{
    for (;;) {
        int c = header_byte(st);
        if (c < 0)
            return false;
        if (c == 0)
            return true;
    }
}

// Reads the rest of the header after the method byte.  Returns 0 or an
// error number.
int parse_header(gz_reader_state &st)
{
    int flags = header_byte(st);
    if (flags < 0)
        return kGzUnexpectedEof;
    // Bit 0x01 is in neither mask: it passes and has no effect, as it adds no field to the header.
    if (flags & (kFlagHeaderCrc | kFlagsReserved))
        return kGzBadMethod;
    if (!skip_bytes(st, kFixedHeaderRest))
        return kGzUnexpectedEof;
    if (flags & kFlagExtra) {
        int low = header_byte(st);
        int high = header_byte(st);
        // Testing high is enough: once the input has ended, each later header_byte gives -1 too,
        // so low cannot be -1 while high is valid.
        if (high < 0)
            return kGzUnexpectedEof;
        // Low byte first: 0x2C then 0x01 gives 44 + 256 = 300 bytes to skip. A length of 0 skips
        // nothing.
        if (!skip_bytes(st, low | (high << 8)))
            return kGzUnexpectedEof;
    }
    if ((flags & kFlagName) && !skip_text(st))
        return kGzUnexpectedEof;
    if ((flags & kFlagComment) && !skip_text(st))
        return kGzUnexpectedEof;
    return 0;
}

// For failures once gz_open_prefix has begun to take memory: the buffers are freed, and the reader
// stays closed and can be opened again.
int refuse(gz_reader_state &st, int error)
{
    release(st);
    expand_set_error(st.error, error);
    return -1;
}

// zlib's description of a data error, as one of the reader's numbers.
int data_error(const char *msg)
{
    if (msg == nullptr)
        return kGzIncompleteHuffman;
    struct mapping {
        const char *text;
        int error;
    };
    // The texts must match zlib's wording to the letter; a message that is not listed falls
    // through to kGzIncompleteHuffman below.
    static const mapping table[] = {
        {"invalid block type", kGzBadMethod},
        {"too many length or distance symbols", kGzTooManyCodes},
        {"invalid code lengths set", kGzIncompleteHuffman},
        {"invalid bit length repeat", kGzIncompleteHuffman},
        {"invalid stored block lengths", kGzIncompleteHuffman},
        {"invalid literal/lengths set", kGzIncompleteLiteral},
        {"invalid literal/length code", kGzIncompleteLiteral},
        {"invalid code -- missing end-of-block", kGzIncompleteLiteral},
        {"invalid distances set", kGzIncompleteDistance},
        {"invalid distance code", kGzIncompleteDistance},
        {"invalid distance too far back", kGzIncompleteDistance},
    };
    for (const mapping &m : table)
        if (std::strcmp(msg, m.text) == 0)
            return m.error;
    return kGzIncompleteHuffman;
}

// Unlike refuse, this keeps the buffers and leaves the reader open, so gz_close is still needed.
int fail(gz_reader_state &st, int error)
{
    st.failed = true;
    expand_set_error(st.error, error);
    return -1;
}

// Inflates into the empty window until it is full or the last block ends.
// Returns 0 or -1.
int fill_window(gz_reader_state &st)
{
    st.zs.next_out = st.window.data();
    st.zs.avail_out = kGzWindowSize;
    while (st.zs.avail_out > 0) {
        // The result is not checked: inflate may still hold output that needs no more input, and a
        // real shortage shows up as Z_BUF_ERROR below.
        if (st.zs.avail_in == 0)
            refill(st);
        int ret = inflate(&st.zs, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) {
            st.ended = true;
            break;
        }
        if (ret == Z_BUF_ERROR && st.zs.avail_in == 0 && st.input_end)
            return fail(st, kGzUnexpectedEof);
        if (ret == Z_MEM_ERROR)
            return fail(st, kExpandNoMemory);
        if (ret != Z_OK && ret != Z_BUF_ERROR)
            return fail(st, data_error(st.zs.msg));
    }
    // Reached only without an error. After a failure both positions keep their old, equal values,
    // so bytes inflated in that round are not handed out.
    st.win_pos = 0;
    // Data of 70000 bytes fills the window twice and leaves 70000 - 65536 = 4464 bytes for the
    // third round.
    st.win_end = kGzWindowSize - st.zs.avail_out;
    return 0;
}

} // namespace

int gz_open_prefix(gz_reader &reader, codec_read_fn read, void *context, const unsigned char *first,
                   int count)
{
    gz_reader_state &st = reader.state();
    if (st.open) {
        expand_set_error(st.error, kExpandNotClosed);
        return -1;
    }
    // The only case that returns 0 instead of -1. Testing count first keeps first[0] from being
    // read when there is no byte.
    if (count < 1 || first[0] != kGzipMagic0) {
        expand_set_error(st.error, kExpandNotCompressed);
        return 0;
    }
    if (count < 2) {
        expand_set_error(st.error, kGzUnexpectedEof);
        return -1;
    }
    if (first[1] != kGzipMagic1 && first[1] != 0x9E) {
        expand_set_error(st.error, kGzBadMethod);
        return -1;
    }
    if (read == nullptr) {
        expand_set_error(st.error, kExpandNotOpen);
        return -1;
    }
    try {
        st.input.resize(kGzInputSize);
        st.window.resize(kGzWindowSize);
    } catch (const std::bad_alloc &) {
        return refuse(st, kExpandNoMemory);
    }
    if (count < 3)
        return refuse(st, kGzUnexpectedEof);
    if (first[2] != kMethodDeflate)
        return refuse(st, kGzBadMethod);

    st.read = read;
    st.context = context;
    st.zs = z_stream {};
    st.input_end = false;
    st.input_failed = false;
    int error = parse_header(st);
    if (error != 0)
        return refuse(st, error);
    // The header bytes left in the input buffer are the start of the data.
    Bytef *next_in = st.zs.next_in;
    uInt avail_in = st.zs.avail_in;
    st.zs = z_stream {};
    // Negative window bits select raw deflate without a wrapper, since parse_header has already
    // consumed the gzip header.
    if (inflateInit2(&st.zs, -MAX_WBITS) != Z_OK)
        return refuse(st, kExpandNoMemory);
    st.zs_ready = true;
    st.zs.next_in = next_in;
    st.zs.avail_in = avail_in;
    st.win_pos = st.win_end = 0;
    st.ended = false;
    st.failed = false;
    st.open = true;
    expand_set_error(st.error, kExpandOk);
    return 1;
}

int gz_open(gz_reader &reader, codec_read_fn read, void *context, const unsigned char first[3])
{
    return gz_open_prefix(reader, read, context, first, 3);
}

int gz_read(gz_reader &reader, void *buffer, int count)
{
    gz_reader_state &st = reader.state();
    if (!st.open) {
        expand_set_error(st.error, kExpandNotOpen);
        return -1;
    }
    if (st.failed)
        return -1;
    // A count of 0 gives 0 even in mid-stream, so a caller must ask for at least one byte to
    // recognise the end.
    if (count <= 0)
        return 0;
    // ended is looked at only when the window is empty, because the round that ends the last block
    // can leave up to 32768 bytes to hand out.
    if (st.win_pos == st.win_end) {
        if (st.ended)
            return 0;
        if (fill_window(st) < 0)
            return -1;
        // The last block can end without adding a byte, as it does for empty data; 0 then already
        // means the end.
        if (st.win_pos == st.win_end)
            return 0;
    }
    // One call never crosses a window: from a full one, six calls with count 5000 give 30000 bytes
    // and the seventh gives 2768.
    std::size_t n = std::min<std::size_t>(std::size_t(count), st.win_end - st.win_pos);
    std::memcpy(buffer, st.window.data() + st.win_pos, n);
    st.win_pos += n;
    return int(n);
}

int gz_close(gz_reader &reader, int /*keep*/)
{
    gz_reader_state &st = reader.state();
    if (!st.open) {
        expand_set_error(st.error, kExpandNotOpen);
        return -1;
    }
    release(st);
    st.open = false;
    st.read = nullptr;
    st.context = nullptr;
    expand_set_error(st.error, kExpandOk);
    return 0;
}

const char *gz_error(gz_reader &reader)
{
    gz_reader_state &st = reader.state();
    return expand_error_text(st.error, st.message);
}

const expand_error &gz_error_record(const gz_reader &reader)
{
    return reader.state().error;
}
