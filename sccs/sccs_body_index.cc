// Indexing the body of an SCCS history.
#include "sccs/sccs_body_index.h"

#include "sccs/sccs_revision.h"

bool serial_of(const sccs_line &line, unsigned &serial)
{
    // The usual form, one blank and the digits before the line feed.
    const unsigned char *text = reinterpret_cast<const unsigned char *>(line.data);
    if (line.len >= 5 && line.len <= 9 && text[2] == ' ' && text[3] != '0' && text[line.len - 1] == '\n') {
        unsigned v = 0;
        const unsigned char *q = text + 3;
        const unsigned char *e = text + line.len - 1;
        while (q < e && *q - unsigned('0') < 10)
            v = v * 10 + (*q++ - unsigned('0'));
        if (q == e && v <= kRevFieldMax) {
            serial = v;
            return true;
        }
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(line.data) + 2;
    const unsigned char *end = reinterpret_cast<const unsigned char *>(line.data) + line.len;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    const unsigned char *digits = p;
    while (p < end && *p == '0')
        ++p;
    unsigned value = 0;
    // Six digits at most: more can only be a serial above 16 bits.
    const unsigned char *stop = end - p > 6 ? p + 6 : end;
    for (unsigned d; p < stop && (d = *p - unsigned('0')) < 10; ++p)
        value = value * 10 + d;
    serial = value;
    return p != digits && value <= kRevFieldMax && (p == end || *p - unsigned('0') >= 10);
}

namespace {

// The item of a control line; BODY_BAD when it is none of I, D and E with
// a serial.
body_item control_item(const sccs_line &line)
{
    char key = line.key();
    body_kind kind = key == 'I' ? BODY_INSERT : key == 'D' ? BODY_DELETE : key == 'E' ? BODY_END : BODY_BAD;
    unsigned serial = 0;
    if (kind != BODY_BAD && !serial_of(line, serial))
        kind = BODY_BAD;
    return body_item::make(kind, kind == BODY_BAD ? 0 : serial);
}

} // namespace

bool index_body(sccs_input &in, off_t pos, body_index &body)
{
    std::vector<body_item> &items = body.items;
    items.clear();
    body.run_pos.clear();
    if (!line_seek(in, pos))
        return false;
    sccs_line line;
    for (off_t at = line_tell(in); read_line(in, line); at = line_tell(in)) {
        if (!line.is_control()) {
            // A run holds as many lines as its count can say.
            if (items.empty() || items.back().kind() != BODY_TEXT ||
                items.back().value() == body_item::kValueMax) {
                items.push_back(body_item::make(BODY_TEXT, 0));
                body.run_pos.push_back(at);
            }
            items.back() = body_item::make(BODY_TEXT, items.back().value() + 1);
            continue;
        }
        items.push_back(control_item(line));
        if (items.back().kind() == BODY_BAD)
            break;
    }
    if (in.failed && (items.empty() || items.back().kind() != BODY_BAD))
        items.push_back(body_item::make(BODY_READ_FAILED, 0));
    return true;
}
