/*
 * Translates names in both directions by treating a pattern as a template. Forward, a working name
 * is made absolute, split into directory and file under a root, and poured into the pattern. In
 * reverse, the pattern is cut into tokens that are matched against the archive name from left to
 * right, and the captured pieces are joined to the root. Both directions consult the mapping
 * entries before the rcspath elements and choose by the presence of "%" between code patterns and
 * plain roots. Comparisons go through vc_same_name, while results are built from the original
 * spelling.
 */
#include "archive/vc_names.h"

#include "archive/vc_config.h"
#include "archive/vc_status.h"
#include "host/path.h"

#include <cctype>
#include <optional>

namespace {

bool is_sep(char c)
{
    return c == '/' || c == '\\';
}

char fold(char c)
{
    // The cast matters because tolower is undefined for negative char values.
    return is_sep(c) ? '/' : char(std::tolower((unsigned char)c));
}

bool starts_with_name(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && vc_same_name(text.substr(0, prefix.size()), prefix);
}

// Position of the last occurrence of needle in text at or after from.
std::size_t find_last(std::string_view text, std::string_view needle, std::size_t from)
{
    // Keeps the unsigned subtraction below from wrapping.
    if (text.size() < needle.size())
        return std::string_view::npos;
    // The test comes before the decrement, so i runs from the last possible position down to from
    // itself without passing below 0. With 10 characters, a needle of 5 and from 0, it tries 5
    // down to 0.
    for (std::size_t i = text.size() - needle.size() + 1; i-- > from;)
        if (vc_same_name(text.substr(i, needle.size()), needle))
            return i;
    return std::string_view::npos;
}

std::size_t find_first(std::string_view text, std::string_view needle, std::size_t from)
{
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i)
        if (vc_same_name(text.substr(i, needle.size()), needle))
            return i;
    return std::string_view::npos;
}

// a and b joined with a single separator between them; an empty piece
// adds nothing.
std::string join(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    // Only one separator is dropped, the one at the front of b: "/a/" and "/b" give "/a/b".
    bool a_sep = is_sep(a.back());
    bool b_sep = is_sep(b.front());
    if (a_sep && b_sep)
        return std::string(a) + std::string(b.substr(1));
    if (a_sep || b_sep)
        return std::string(a) + std::string(b);
    return std::string(a) + "/" + std::string(b);
}

// A root applies when the name begins with it at a separator boundary.
bool root_applies(std::string_view absolute, std::string_view root)
{
    // "/work" applies to "/work" and "/work/a.c" but not to "/workshop/a.c"; a root that ends in a
    // separator has its boundary already.
    return !root.empty() && starts_with_name(absolute, root) &&
        (is_sep(root.back()) || absolute.size() == root.size() || is_sep(absolute[root.size()]));
}

// The pieces of an absolute working-file name once a root is applied.
struct name_pieces {
    bool drive = false; // the (empty) drive of an absolute name is present
    std::string dir; // no trailing separator
    std::string file;
};

// Cuts off the file at the last separator, then takes the root from the directory.
// "/work/proj/a.c" under "/work" gives "proj" and "a.c" with no drive; where the root does not
// apply, the directory stays "/work/proj" and drive is set.
name_pieces split(std::string_view absolute, std::string_view root)
{
    name_pieces p;
    std::size_t last = absolute.find_last_of("/\\");
    std::string_view dir = last == std::string_view::npos ? "" : absolute.substr(0, last);
    p.file = std::string(last == std::string_view::npos ? absolute : absolute.substr(last + 1));
    while (!dir.empty() && is_sep(dir.back()))
        dir.remove_suffix(1);

    if (root_applies(absolute, root)) {
        // A root written "/work/" is longer than the directory "/work" of "/work/a.c", so the
        // sizes are compared before substr, which throws when it starts past the end.
        std::string_view below = dir.size() > root.size() ? dir.substr(root.size()) : "";
        while (!below.empty() && is_sep(below.front()))
            below.remove_prefix(1);
        p.dir = std::string(below);
    } else {
        p.drive = !absolute.empty() && is_sep(absolute.front());
        p.dir = std::string(dir);
    }
    return p;
}

std::string expand_root(std::string_view root, const name_pieces &p)
{
    return join(join(root, p.dir), p.file);
}

std::string expand_codes(std::string_view pattern, const name_pieces &p)
{
    std::string out;
    bool drive_given = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A "%" that ends the pattern has no code letter and is copied as plain text.
        if (c != '%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        char code = pattern[++i];
        switch (code) {
        case 'v':
            // i is already on the code letter, so 1 means that the pattern begins with "%v".
            // Anywhere else "%v" adds nothing.
            if (i == 1) {
                drive_given = p.drive;
                if (i + 1 < pattern.size() && pattern[i + 1] == ':')
                    ++i;
            }
            break;
        case 'd': {
            std::string_view dir = p.dir;
            // Avoids a double separator: "/arch/" followed by "/src" gives "/arch/src".
            if (!out.empty() && is_sep(out.back()) && !dir.empty() && is_sep(dir.front()))
                dir.remove_prefix(1);
            out += dir;
            // An empty directory must not leave a stray separator. In "/arch/%d/%f" the output is
            // still "/arch/" after "%d", so the next "/" is skipped and "/arch/a.c" results. With
            // nothing written and no drive, skipping keeps the name relative; with a drive the "/"
            // stays, so "/foo.c" gives "/rcs/foo.c" under the default pattern.
            bool empty_so_far = out.empty() && !drive_given;
            if ((empty_so_far || (!out.empty() && is_sep(out.back()))) && i + 1 < pattern.size() &&
                is_sep(pattern[i + 1]))
                ++i;
            break;
        }
        case 'f':
            out += p.file;
            break;
        case '%':
            out += '%';
            break;
        default:
            out += '%';
            out += code;
            break;
        }
    }
    return out;
}

// A pattern split into plain text and codes.
struct pattern_token {
    char code; // 0 for plain text, else 'v', 'd' or 'f'
    std::string text;
};

// Neighbouring plain text, "%%" and unknown codes merge into one token, so two text tokens never
// stand side by side. match_codes relies on this when it looks only at the next token to find
// where a code ends.
std::vector<pattern_token> tokenize(std::string_view pattern)
{
    std::vector<pattern_token> tokens;
    auto add_text = [&](std::string_view t) {
        if (tokens.empty() || tokens.back().code != 0)
            tokens.push_back(pattern_token {0, ""});
        tokens.back().text += t;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%' || i + 1 == pattern.size()) {
            add_text(std::string_view(&pattern[i], 1));
            continue;
        }
        char code = pattern[++i];
        if (code == 'v' || code == 'd' || code == 'f')
            tokens.push_back(pattern_token {code, ""});
        else if (code == '%')
            add_text("%");
        else
            add_text(pattern.substr(i - 1, 2));
    }
    return tokens;
}

bool has_codes(std::string_view pattern)
{
    return pattern.find('%') != std::string_view::npos;
}

// Needs a pattern that is not empty, since it reads the last character; vc_match_pattern sees to
// that.
std::optional<std::string> match_root(std::string_view name, std::string_view pattern, std::string_view root)
{
    if (!starts_with_name(name, pattern))
        return std::nullopt;
    if (!is_sep(pattern.back()) && name.size() > pattern.size() && !is_sep(name[pattern.size()]))
        return std::nullopt;
    std::string_view rest = name.substr(pattern.size());
    std::size_t last = rest.find_last_of("/\\");
    // What follows the root must end in a file name, so "/arch" and "/arch/" do not fit the root
    // "/arch".
    if (rest.empty() || last == rest.size() - 1)
        return std::nullopt;
    return join(root, rest);
}

// pos is the end of the part of name matched so far. A code may shorten the text token after it,
// so the tokens are a private copy. For "/arch/proj/a.c", pattern "/arch/%d/%f" and root "/work",
// the text takes "/arch/", "%d" takes "proj", "%f" takes "a.c", and the result is
// "/work/proj/a.c".
std::optional<std::string> match_codes(std::string_view name, std::string_view pattern, std::string_view root)
{
    std::vector<pattern_token> tokens = tokenize(pattern);
    std::size_t pos = 0;
    bool drive = false;
    std::string dir, file;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        pattern_token &t = tokens[k];
        pattern_token *next = k + 1 < tokens.size() ? &tokens[k + 1] : nullptr;
        bool next_text = next && next->code == 0;
        switch (t.code) {
        case 0:
            if (!starts_with_name(name.substr(pos), t.text))
                return std::nullopt;
            pos += t.text.size();
            break;
        case 'v':
            // For a relative name the colon stays in the next token and has to match literally, so
            // "x/rcs/a.c" does not fit "%v:%d/rcs/%f".
            if (k == 0 && !name.empty() && is_sep(name.front())) {
                drive = true;
                if (next_text && next->text.front() == ':')
                    next->text.erase(0, 1);
            }
            break;
        case 'd':
            if (next_text && !next->text.empty()) {
                // The last occurrence wins, so the directory may itself contain the text:
                // "/a/rcs/b/rcs/foo.c" gives the directory "/a/rcs/b".
                std::size_t at = find_last(name, next->text, pos);
                if (at == std::string_view::npos) {
                    // An empty directory has no separator of its own. For "rcs/a.c" and
                    // "%d/rcs/%f" the text "/rcs/" is not found, so it shrinks to "rcs/" and is
                    // matched at pos. This mirrors the separator skipped in expand_codes.
                    if (!is_sep(next->text.front()))
                        return std::nullopt;
                    next->text.erase(0, 1);
                    at = pos;
                }
                dir = std::string(name.substr(pos, at - pos));
                pos = at;
            } else if (next && next->code == 'f') {
                // No text divides "%d" from "%f" here, so the last separator does, and it goes to
                // neither.
                std::size_t last = name.find_last_of("/\\");
                if (last == std::string_view::npos || last < pos)
                    last = pos;
                dir = std::string(name.substr(pos, last - pos));
                pos = last < name.size() && is_sep(name[last]) ? last + 1 : last;
            } else {
                dir = std::string(name.substr(pos));
                pos = name.size();
            }
            break;
        case 'f': {
            std::size_t end = name.size();
            if (next_text && !next->text.empty())
                end = find_first(name, next->text, pos);
            if (end == std::string_view::npos || end == pos)
                return std::nullopt;
            file = std::string(name.substr(pos, end - pos));
            // A file piece is a single name; this rejects "/x/rcs/sub/foo.c" for the default
            // pattern, where "%f" would take "sub/foo.c".
            if (file.find_first_of("/\\:") != std::string::npos)
                return std::nullopt;
            pos = end;
            break;
        }
        }
    }
    // Leftover characters mean that the pattern covers only part of the name.
    if (pos != name.size() || file.empty())
        return std::nullopt;
    // The drive marks an absolute name, so an empty directory is the top one: "/rcs/foo.c" gives
    // "/foo.c".
    if (drive)
        return join(dir.empty() ? "/" : dir, file);
    std::string working = join(dir, file);
    // The root goes before a relative directory only; with no directory the bare file name is
    // returned.
    if (!dir.empty() && !is_sep(dir.front()))
        working = join(root, working);
    return working;
}

std::vector<std::string> rcspath_elements(const vc_instance &inst)
{
    std::string_view list = config_get(inst, "rcspath", kVcDefaultRcsPath);
    std::vector<std::string> out;
    while (!list.empty()) {
        std::size_t semi = list.find(';');
        std::string_view element = list.substr(0, semi);
        // Empty elements, as in "a;;b", are skipped.
        if (!element.empty())
            out.push_back(host_dos_path(element));
        if (semi == std::string_view::npos)
            break;
        list.remove_prefix(semi + 1);
    }
    return out;
}

} // namespace

bool vc_same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// Only leading pieces are resolved: "a/../b" keeps its "..". The instance's cwd must not be empty,
// because erase below throws when it starts past the end.
std::string vc_make_absolute(const vc_instance &inst, std::string_view name)
{
    if (!name.empty() && is_sep(name.front()))
        return std::string(name);
    std::string dir = inst.cwd;
    for (;;) {
        if (name.size() >= 2 && name[0] == '.' && is_sep(name[1])) {
            name.remove_prefix(2);
        } else if (name.size() >= 3 && name[0] == '.' && name[1] == '.' && is_sep(name[2])) {
            name.remove_prefix(3);
            std::size_t last = dir.find_last_of("/\\");
            // Keeps the first "/" when the last directory goes, so further "../" pieces at the top
            // change nothing.
            dir.erase(last == std::string::npos || last == 0 ? 1 : last);
        } else {
            break;
        }
    }
    return join(dir, name);
}

std::string vc_expand_pattern(std::string_view pattern, std::string_view absolute_name, std::string_view root)
{
    name_pieces p = split(absolute_name, root);
    return has_codes(pattern) ? expand_codes(pattern, p) : expand_root(pattern, p);
}

// Leaves *working untouched when the name does not fit.
bool vc_match_pattern(std::string_view name, std::string_view pattern, std::string_view root,
                      std::string *working)
{
    if (pattern.empty())
        return false;
    std::optional<std::string> w =
        has_codes(pattern) ? match_codes(name, pattern, root) : match_root(name, pattern, root);
    if (w)
        *working = *w;
    return w.has_value();
}

int vc_reverse_map(const vc_instance &inst, std::string_view archive, std::string *working)
{
    std::string absolute = vc_make_absolute(inst, archive);
    for (const vc_mapping &m : inst.mappings) {
        std::string w;
        if (m.pattern.empty() ||
            !vc_match_pattern(absolute, host_dos_path(m.pattern), host_dos_path(m.key), &w))
            continue;
        std::string w_absolute = vc_make_absolute(inst, w);
        // The first mapping entry that fits decides. When it leads back to the archive the search
        // ends here, without trying later entries or rcspath.
        if (vc_same_name(w_absolute, absolute))
            return kVcNoWorkingName;
        *working = w_absolute;
        return kVcSuccess;
    }
    std::string root = host_dos_path(config_get(inst, "rcswork", kVcDefaultRcsWork));
    for (const std::string &element : rcspath_elements(inst)) {
        std::string w;
        // The name as given goes first, so a relative pattern can match a relative name before the
        // current directory is put in front.
        if (vc_match_pattern(archive, element, root, &w) || vc_match_pattern(absolute, element, root, &w)) {
            *working = has_codes(element) ? w : vc_make_absolute(inst, w);
            return kVcSuccess;
        }
    }
    return kVcNoWorkingName;
}

int vc_forward_candidates(const vc_instance &inst, std::string_view working,
                          std::vector<std::string> *candidates)
{
    candidates->clear();
    if (working.empty() || is_sep(working.back()))
        return kVcCannotMakeArchiveName;
    std::string absolute = vc_make_absolute(inst, working);
    // An entry with an empty pattern contributes nothing, and neither does one whose key is not a
    // root of the name.
    for (const vc_mapping &m : inst.mappings)
        if (!m.pattern.empty() && root_applies(absolute, host_dos_path(m.key)))
            candidates->push_back(
                vc_expand_pattern(host_dos_path(m.pattern), absolute, host_dos_path(m.key)));
    std::string root = host_dos_path(config_get(inst, "rcswork", kVcDefaultRcsWork));
    for (const std::string &element : rcspath_elements(inst))
        candidates->push_back(vc_expand_pattern(element, absolute, root));
    return kVcSuccess;
}
