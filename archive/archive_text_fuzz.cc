// Fuzz target of the archive-text reader.  Each input is read as archive
// text twice, once in whole blocks and once in pieces of 1 to 7 bytes
// (the two readings must agree), and once more deciphered with a fixed
// password, as a wrong password shows it to the reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/archive_text.h"
#include "codec/cipher.h"

namespace {

struct piece_feed {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

long piece_read(void *context, unsigned char *buffer, size_t size)
{
    auto *p = static_cast<piece_feed *>(context);
    size_t n = 1 + p->pos % 7;
    if (n > size)
        n = size;
    if (n > p->size - p->pos)
        n = p->size - p->pos;
    std::memcpy(buffer, p->data + p->pos, n);
    p->pos += n;
    return static_cast<long>(n);
}

bool known_status(int status)
{
    return status == 0 || (status >= kVcParseError && status <= kVcRevisionCorrupted) ||
        status == kVcUnexpectedEof;
}

int read_all(const archive_source &source)
{
    archive_scanner scanner;
    archive_scanner_init(scanner, source);
    archive_header header;
    int status = archive_read_header(scanner, header);
    if (status == 0)
        status = archive_read_deltatexts(scanner, header, nullptr, nullptr);
    if (!known_status(status))
        __builtin_trap();
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    archive_memory memory {data, size, 0};
    int whole = read_all(archive_memory_source(memory));

    piece_feed pieces {data, size, 0};
    archive_source source;
    source.read = piece_read;
    source.context = &pieces;
    if (read_all(source) != whole)
        __builtin_trap();

    std::vector<unsigned char> deciphered(data, data + size);
    char password[] = "fuzzing!";
    rotor_state rotor;
    make_rotor(rotor, password);
    rotor_crypt(rotor, deciphered.data(), deciphered.size());
    archive_memory plain {deciphered.data(), deciphered.size(), 0};
    read_all(archive_memory_source(plain));
    return 0;
}
