/*
 * Makes text fit to show on a terminal: control bytes become octal escapes, while printable ASCII
 * and accepted UTF-8 characters pass unchanged. host_format_printable walks a printf format, has
 * parse_spec split each conversion into a print_spec, and lets append_conversion fetch the
 * matching argument. Strings and characters go through host_printable and are padded here; numbers
 * and pointers are handed to snprintf with a rebuilt conversion. One argument list is passed by
 * reference through all these steps, so arguments must be taken strictly in the order of the
 * format.
 */
#include "host/printable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

void escape(std::string &out, unsigned char b)
{
    // Always three octal digits, so a digit that follows in the text cannot be read as part of the
    // escape: 1Bh gives \033 and 9Bh gives \233.
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
}

// The length of the valid UTF-8 character at the start of text (shortest
// form, no surrogate, at most 10FFFFh), or 0.
std::size_t utf8_length(std::string_view text)
{
    // The first byte is read before the size is looked at, so text must not be empty.
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = b(0);
    std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4
        : lead >= 0xE0                           ? 3
        : lead >= 0xC2 && lead <= 0xDF           ? 2
                                                 : 0;
    if (n == 0 || text.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80)
            return 0;
    // The second byte settles what the lead alone cannot: E0 80 AF would be an overlong slash, ED
    // A0 80 the surrogate U+D800, F0 80 an overlong start, and F4 90 lies beyond 10FFFFh.
    if ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) >= 0xA0) || (lead == 0xF0 && b(1) < 0x90) ||
        (lead == 0xF4 && b(1) >= 0x90))
        return 0;
    return n;
}

// A C1 control written in UTF-8: U+0080 to U+009F.
bool utf8_c1(std::string_view character)
{
    // The lower bound of 80h needs no test, as utf8_length has already accepted the character. C2
    // 9B is U+009B, which some terminals obey like ESC [; C2 A0 is not a control and passes.
    return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
        static_cast<unsigned char>(character[1]) <= 0x9F;
}

// One conversion of a format: "%", flags, width, precision, length, the
// conversion letter.
struct print_spec {
    std::string flags;
    int width = -1, precision = -1;
    std::string length;
    char conversion = 0;
};

// Reads one conversion from just after its "%" and returns where the format goes on. A "*" takes
// its int from ap here, so width, precision and then the value are fetched in the order printf
// defines.
const char *parse_spec(const char *p, print_spec *spec, va_list &ap)
{
    while (*p && std::string_view("-+ #0'").find(*p) != std::string_view::npos)
        spec->flags += *p++;
    if (*p == '*') {
        spec->width = va_arg(ap, int);
        // As in printf, a negative width from "*" means left-justified: -8 becomes the flag "-"
        // and width 8.
        if (spec->width < 0) {
            spec->flags += '-';
            spec->width = -spec->width;
        }
        ++p;
    } else {
        // Without a digit the width stays -1, meaning none given. A leading zero never gets here,
        // because the loop above took it as a flag: "%05d" has flag "0" and width 5.
        for (spec->width = *p >= '0' && *p <= '9' ? 0 : -1; *p >= '0' && *p <= '9'; ++p)
            spec->width = spec->width * 10 + (*p - '0');
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            // A negative precision is kept as it is; later steps test for >= 0 and so treat it as
            // not given.
            spec->precision = va_arg(ap, int);
            ++p;
        } else {
            // A point without digits means precision 0, not a missing one.
            for (spec->precision = 0; *p >= '0' && *p <= '9'; ++p)
                spec->precision = spec->precision * 10 + (*p - '0');
        }
    }
    while (*p && std::string_view("hljztL").find(*p) != std::string_view::npos)
        spec->length += *p++;
    spec->conversion = *p;
    // At the end of the format the pointer stays on the NUL, so the caller's loop stops there
    // instead of running past it.
    return *p ? p + 1 : p;
}

// The conversion as snprintf takes it, width and precision resolved.
std::string spec_text(const print_spec &spec)
{
    // For "%*.*f" with -8 and 3 the result is "%-8.3f". No "*" is left in it, so snprintf needs
    // the value alone.
    std::string text = "%" + spec.flags;
    if (spec.width >= 0)
        text += std::to_string(spec.width);
    if (spec.precision >= 0)
        text += "." + std::to_string(spec.precision);
    return text + spec.length + spec.conversion;
}

template <typename T> void append_number(std::string &out, const print_spec &spec, T value)
{
    std::string text = spec_text(spec);
    // The first call only measures. The type T must agree with the length and letter in the text,
    // which the callers ensure by their choice of va_arg.
    int n = std::snprintf(nullptr, 0, text.c_str(), value);
    if (n <= 0)
        return;
    std::string piece(static_cast<std::size_t>(n), '\0');
    // The size passed includes the NUL, which lands on the terminator that the string keeps after
    // its last character.
    std::snprintf(piece.data(), piece.size() + 1, text.c_str(), value);
    out += piece;
}

void append_padded(std::string &out, const print_spec &spec, const std::string &shown)
{
    // The width counts bytes of the escaped text: one ESC shown as \033 fills four places, so
    // "%6s" puts two spaces before it.
    std::size_t pad = spec.width > 0 && static_cast<std::size_t>(spec.width) > shown.size()
        ? static_cast<std::size_t>(spec.width) - shown.size()
        : 0;
    bool left = spec.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, ' ');
    out += shown;
    if (left)
        out.append(pad, ' ');
}

void append_signed(std::string &out, const print_spec &spec, va_list &ap)
{
    // "h" and "hh" fall to the last branch, since such arguments are promoted to int when passed;
    // snprintf narrows them by the length kept in the conversion.
    const std::string &l = spec.length;
    if (l == "ll")
        append_number(out, spec, va_arg(ap, long long));
    else if (l == "l")
        append_number(out, spec, va_arg(ap, long));
    else if (l == "j")
        append_number(out, spec, va_arg(ap, std::intmax_t));
    else if (l == "z" || l == "t")
        append_number(out, spec, va_arg(ap, std::ptrdiff_t));
    else
        append_number(out, spec, va_arg(ap, int));
}

void append_unsigned(std::string &out, const print_spec &spec, va_list &ap)
{
    const std::string &l = spec.length;
    if (l == "ll")
        append_number(out, spec, va_arg(ap, unsigned long long));
    else if (l == "l")
        append_number(out, spec, va_arg(ap, unsigned long));
    else if (l == "j")
        append_number(out, spec, va_arg(ap, std::uintmax_t));
    else if (l == "z" || l == "t")
        append_number(out, spec, va_arg(ap, std::size_t));
    else
        append_number(out, spec, va_arg(ap, unsigned));
}

void append_conversion(std::string &out, const print_spec &spec, va_list &ap)
{
    switch (spec.conversion) {
    case 's': {
        const char *text = va_arg(ap, const char *);
        if (!text)
            text = "(null)";
        // With a precision, the text need not end within it.
        std::string_view view(text,
                              spec.precision >= 0 ? strnlen(text, static_cast<std::size_t>(spec.precision))
                                                  : std::strlen(text));
        // The precision has already cut the source bytes, before escaping, so the shown text may
        // be longer than it.
        append_padded(out, spec, host_printable(view));
        break;
    }
    case 'c': {
        char c = static_cast<char>(va_arg(ap, int));
        // The view has an explicit length of 1, so a zero character is shown as \000 and does not
        // vanish.
        append_padded(out, spec, host_printable(std::string_view(&c, 1)));
        break;
    }
    case 'd':
    case 'i':
        append_signed(out, spec, ap);
        break;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        append_unsigned(out, spec, ap);
        break;
    case 'p':
        append_number(out, spec, va_arg(ap, void *));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (spec.length == "L")
            append_number(out, spec, va_arg(ap, long double));
        else
            append_number(out, spec, va_arg(ap, double));
        break;
    case '%':
        out += '%';
        break;
    // Such a conversion takes no argument from the list; a new letter needs a case that fetches
    // its own, or the conversions after it read the wrong one.
    default:
        // No other conversion is used; %n is never honoured.
        break;
    }
}

} // namespace

std::string host_printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += text[i++];
            continue;
        }
        std::size_t n = b >= 0x80 ? utf8_length(text.substr(i)) : 0;
        if (n > 0 && !utf8_c1(text.substr(i, n))) {
            out += text.substr(i, n);
            i += n;
        } else if (b >= 0xA0 && n == 0) {
            // A lone byte from A0h up is no control in the 8-bit Latin sets, so it passes as it
            // is; 80h to 9Fh, the C1 controls there, are escaped below.
            out += text[i++];
        } else {
            // A C1 control in UTF-8 is escaped whole, both bytes: U+0085 gives \302\205. Otherwise
            // one byte is escaped and the scan goes on at the next.
            for (std::size_t k = 0; k < (n ? n : 1); ++k)
                escape(out, static_cast<unsigned char>(text[i + k]));
            i += n ? n : 1;
        }
    }
    return out;
}

std::string host_format_printable(const char *fmt, va_list ap)
{
    std::string out;
    va_list args;
    // The copy leaves the caller's list where it was. Where va_list is an array type, the
    // parameter is really a pointer and could not bind to the va_list references of the helpers;
    // the local copy can.
    va_copy(args, ap);
    for (const char *p = fmt; *p;) {
        // The format's own text is copied without escaping, so a newline written in it stays a
        // line break, while one in a string argument becomes \012.
        if (*p != '%') {
            out += *p++;
            continue;
        }
        print_spec spec;
        p = parse_spec(p + 1, &spec, args);
        append_conversion(out, spec, args);
    }
    va_end(args);
    return out;
}
