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
constexpr int kFlagExtra = 0x04;
constexpr int kFlagName = 0x08;
constexpr int kFlagComment = 0x10;
// A header with any of the top three bits set is refused, because the layout of what follows would
// be unknown.
constexpr int kFlagsReserved = 0xE0;
constexpr int kMethodDeflate = 8;

// Modification time (4), extra flags (1) and operating system (1).
constexpr int kFixedHeaderRest = 6;

// The window bytes from win_pos up to win_end are inflated but not yet handed out; equal positions
// mean an empty window. The input position lives in zs, which serves the header parser first and
// inflate afterwards.
struct Reader {
    codec_read_fn read = nullptr;
    void *context = nullptr;
    bool open = false;
    bool ended = false; // the last block has been inflated
    // Stays set until the next successful open, so every later gz_read returns -1 without calling
    // inflate again.
    bool failed = false;
    bool input_end = false; // the read function has nothing more
    bool input_failed = false;
    std::vector<unsigned char> input;
    std::vector<unsigned char> window;
    std::size_t win_pos = 0; // next window byte to hand out
    std::size_t win_end = 0;
    z_stream zs {};
    // Set only while zs holds inflate state, so that release calls inflateEnd exactly when
    // inflateInit2 has succeeded.
    bool zs_ready = false;
};

Reader g;

// Usable at any stage of opening as well as on close. It leaves the open flag alone, which
// gz_close clears itself.
void release()
{
    if (g.zs_ready)
        inflateEnd(&g.zs);
    g.zs_ready = false;
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<unsigned char>().swap(g.input);
    std::vector<unsigned char>().swap(g.window);
}

// Refills the empty input buffer.  Returns false when nothing came.
bool refill()
{
    // After an end or a failure the read function is not called again. Callers may therefore retry
    // freely and get the same answer.
    if (g.input_end)
        return false;
    int got = g.read(g.context, g.input.data(), kGzInputSize);
    if (got <= 0) {
        g.input_end = true;
        g.input_failed = got < 0;
        return false;
    }
    g.zs.next_in = g.input.data();
    // The count is limited to the buffer size, so a read function that reports too much cannot
    // send inflate past the buffer.
    g.zs.avail_in = unsigned(std::min(got, kGzInputSize));
    return true;
}

// Next header byte, -1 when the input has ended.
int header_byte()
{
    // Header bytes are taken through zs before inflate is set up, so whatever a refill brought
    // beyond the header stays in place for the deflate data.
    if (g.zs.avail_in == 0 && !refill())
        return -1;
    --g.zs.avail_in;
    return *g.zs.next_in++;
}

bool skip_bytes(long count)
{
    for (; count > 0; --count)
        if (header_byte() < 0)
            return false;
    return true;
}

bool skip_text()
{
    for (;;) {
        int c = header_byte();
        if (c < 0)
            return false;
        if (c == 0)
            return true;
    }
}

// Reads the rest of the header after the method byte.  Returns 0 or an
// error number.
int parse_header()
{
    int flags = header_byte();
    if (flags < 0)
        return kGzUnexpectedEof;
    // Bit 0x01, the text flag, passes without effect because no header field belongs to it.
    if (flags & (kFlagHeaderCrc | kFlagsReserved))
        return kGzBadMethod;
    if (!skip_bytes(kFixedHeaderRest))
        return kGzUnexpectedEof;
    if (flags & kFlagExtra) {
        int low = header_byte();
        int high = header_byte();
        // Testing high alone is enough: once the input has ended, header_byte keeps returning -1,
        // so a missing low byte implies a missing high byte.
        if (high < 0)
            return kGzUnexpectedEof;
        // The length is stored low byte first: 0x2C and 0x01 give 0x012C, that is 300 bytes to
        // skip.
        if (!skip_bytes(low | (high << 8)))
            return kGzUnexpectedEof;
    }
    // The optional fields stand in the stream in the order extra, name, comment, so these steps
    // cannot be exchanged.
    if ((flags & kFlagName) && !skip_text())
        return kGzUnexpectedEof;
    if ((flags & kFlagComment) && !skip_text())
        return kGzUnexpectedEof;
    return 0;
}

// Ends a failed open: the buffers are freed and the reader stays closed, so the caller must not
// follow with gz_close.
int refuse(int error)
{
    release();
    expand_set_error(error);
    return -1;
}

// zlib's description of a data error, as one of the reader's numbers.
int data_error(const char *msg)
{
    if (msg == nullptr)
        return kGzIncompleteHuffman;
    struct Mapping {
        const char *text;
        int error;
    };
    // zlib reports all these cases with the same return code, so only the message text tells them
    // apart. A text that is not listed falls back to kGzIncompleteHuffman.
    static const Mapping table[] = {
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
    for (const Mapping &m : table)
        if (std::strcmp(msg, m.text) == 0)
            return m.error;
    return kGzIncompleteHuffman;
}

// Marks the open reader as failed but keeps its buffers; the caller still has to call gz_close to
// free them.
int fail(int error)
{
    g.failed = true;
    expand_set_error(error);
    return -1;
}

// Inflates into the empty window until it is full or the last block ends.
// Returns 0 or -1.
int fill_window()
{
    // Output restarts at the front of the window each time. Overwriting the old bytes is harmless
    // to back references because inflate keeps its own history.
    g.zs.next_out = g.window.data();
    g.zs.avail_out = kGzWindowSize;
    while (g.zs.avail_out > 0) {
        // The result is ignored on purpose of the loop: inflate may still hold output to deliver
        // after the input has ended.
        if (g.zs.avail_in == 0)
            refill();
        int ret = inflate(&g.zs, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) {
            g.ended = true;
            break;
        }
        // Z_BUF_ERROR means that inflate could make no progress. With no input left and none to
        // come, the stream was cut before its last block ended; a failed read function ends up
        // here too.
        if (ret == Z_BUF_ERROR && g.zs.avail_in == 0 && g.input_end)
            return fail(kGzUnexpectedEof);
        if (ret == Z_MEM_ERROR)
            return fail(kExpandNoMemory);
        if (ret != Z_OK && ret != Z_BUF_ERROR)
            return fail(data_error(g.zs.msg));
    }
    // The positions move only after a round without errors, so bytes inflated in the same round
    // before an error are not handed out. If 100 bytes came, avail_out is 32668 and win_end
    // becomes 100.
    g.win_pos = 0;
    g.win_end = kGzWindowSize - g.zs.avail_out;
    return 0;
}

} // namespace

int gz_open_prefix(codec_read_fn read, void *context, const unsigned char *first, int count)
{
    if (g.open) {
        expand_set_error(kExpandNotClosed);
        return -1;
    }
    // The only case that returns 0, which lets the caller tell a stream of another kind from a
    // gzip stream that cannot be read.
    if (count < 1 || first[0] != kGzipMagic0) {
        expand_set_error(kExpandNotCompressed);
        return 0;
    }
    if (count < 2) {
        expand_set_error(kGzUnexpectedEof);
        return -1;
    }
    if (first[1] != kGzipMagic1 && first[1] != 0x9E) {
        expand_set_error(kGzBadMethod);
        return -1;
    }
    if (read == nullptr) {
        expand_set_error(kExpandNotOpen);
        return -1;
    }
    try {
        // The input buffer must have its full size before parse_header runs, since refill reads
        // straight into it.
        g.input.resize(kGzInputSize);
        g.window.resize(kGzWindowSize);
    } catch (const std::bad_alloc &) {
        return refuse(kExpandNoMemory);
    }
    if (count < 3)
        return refuse(kGzUnexpectedEof);
    if (first[2] != kMethodDeflate)
        return refuse(kGzBadMethod);

    g.read = read;
    g.context = context;
    // Zeroing zs makes avail_in 0, so the first header_byte call fetches input.
    g.zs = z_stream {};
    g.input_end = false;
    g.input_failed = false;
    int error = parse_header();
    if (error != 0)
        return refuse(error);
    // The header bytes left in the input buffer are the start of the data.
    Bytef *next_in = g.zs.next_in;
    // The input position is saved because zs is cleared for inflateInit2 and would lose it. For a
    // plain header and a full first read, seven of 16384 bytes are used and 16377 remain.
    uInt avail_in = g.zs.avail_in;
    g.zs = z_stream {};
    // Negative window bits select raw deflate, so zlib expects neither a header nor a trailer.
    if (inflateInit2(&g.zs, -MAX_WBITS) != Z_OK)
        return refuse(kExpandNoMemory);
    g.zs_ready = true;
    g.zs.next_in = next_in;
    g.zs.avail_in = avail_in;
    g.win_pos = g.win_end = 0;
    g.ended = false;
    g.failed = false;
    // Set last, so every refusal above leaves the reader closed.
    g.open = true;
    expand_set_error(kExpandOk);
    return 1;
}

int gz_open(codec_read_fn read, void *context, const unsigned char first[3])
{
    return gz_open_prefix(read, context, first, 3);
}

// Serves at most what is left in the window, so a request for 100000 bytes returns no more than
// 32768. Callers must loop until the result is 0 or negative.
int gz_read(void *buffer, int count)
{
    if (!g.open) {
        expand_set_error(kExpandNotOpen);
        return -1;
    }
    if (g.failed)
        return -1;
    if (count <= 0)
        return 0;
    if (g.win_pos == g.win_end) {
        // Tested only when the window is empty, because the round that finds the last block
        // usually leaves bytes to hand out.
        if (g.ended)
            return 0;
        if (fill_window() < 0)
            return -1;
        // A round can succeed without output, for example on an empty stream whose only block
        // holds no data.
        if (g.win_pos == g.win_end)
            return 0;
    }
    std::size_t n = std::min<std::size_t>(std::size_t(count), g.win_end - g.win_pos);
    std::memcpy(buffer, g.window.data() + g.win_pos, n);
    g.win_pos += n;
    return int(n);
}

// Also ends a reader that has failed. It resets the shared error number, so the text of a read
// error must be fetched before this call.
int gz_close(int /*keep*/)
{
    if (!g.open) {
        expand_set_error(kExpandNotOpen);
        return -1;
    }
    release();
    g.open = false;
    g.read = nullptr;
    g.context = nullptr;
    expand_set_error(kExpandOk);
    return 0;
}

const char *gz_error()
{
    return expand_error_text();
}
