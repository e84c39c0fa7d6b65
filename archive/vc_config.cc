/*
 * Keeps each instance's options and worktoarch mappings, filled from files or by direct calls.
 * config_read_file hands each line that is neither blank nor a comment to config_parse_line, which
 * turns prefixes into flags, splits name from value and ends in config_set. The vc_ functions look
 * up the caller's instance and go through the same config_ functions. Option names are stored in
 * lower case without prefixes, so lookups reduce the asked name the same way. Sources take effect
 * in the order they are applied: a later one replaces an earlier one unless the option is
 * enforced.
 */
#include "archive/vc_config.h"

#include "archive/vc_names.h"
#include "archive/vc_status.h"
#include "host/path.h"
#include "host/trust.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::string_view kEnforcePrefix = "enforce";
constexpr std::string_view kNoPrefix = "no";
constexpr std::string_view kWorkToArch = "worktoarch";

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The prefix must be given in lower case, since only text is folded. The cast keeps bytes above
// 127 from reaching tolower as negative numbers, which would be undefined.
bool starts_with_ci(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower((unsigned char)text[i]) != prefix[i])
            return false;
    return true;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = char(std::tolower((unsigned char)c));
    return out;
}

std::string_view trim_right(std::string_view text)
{
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view skip_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Removes the prefixes Enforce and No (letter case ignored), in that
// order, and returns the flags they stand for.
unsigned strip_prefixes(std::string_view &name)
{
    unsigned flags = 0;
    if (starts_with_ci(name, kEnforcePrefix)) {
        flags |= kVcOptEnforced;
        name.remove_prefix(kEnforcePrefix.size());
    }
    // Enforce has to come first: EnforceNoStrictlocks gives both flags and leaves Strictlocks,
    // while NoEnforceX gives only the negated flag and leaves EnforceX as the name.
    if (starts_with_ci(name, kNoPrefix)) {
        flags |= kVcOptNegated;
        name.remove_prefix(kNoPrefix.size());
    }
    return flags;
}

vc_option *find_option(std::vector<vc_option> &options, const std::string &name)
{
    for (vc_option &opt : options)
        if (opt.name == name)
            return &opt;
    return nullptr;
}

const vc_option *find_option(const std::vector<vc_option> &options, const std::string &name)
{
    for (const vc_option &opt : options)
        if (opt.name == name)
            return &opt;
    return nullptr;
}

int set_mapping(vc_instance &inst, std::string_view rest, const char *value)
{
    rest = skip_blanks(rest);
    std::string_view key = rest;
    std::string_view pattern = value ? value : "";
    // An entry "worktoarch /w = /a/%f" brings its root in rest. "worktoarch=/w=/a/%f" was already
    // split at its first "=", so rest is empty, value is "/w=/a/%f" and the root is cut off here.
    if (key.empty()) {
        std::size_t eq = pattern.find('=');
        if (eq == std::string_view::npos)
            return kVcBadConfigOptionLine;
        key = pattern.substr(0, eq);
        pattern = skip_blanks(pattern.substr(eq + 1));
    }
    // The root keeps its case, for the names built from it; it is
    // recognised without regard to case, so one spelling replaces another.
    std::string k(trim_right(key));
    std::string p(trim_right(pattern));
    for (vc_mapping &m : inst.mappings) {
        if (vc_same_name(m.key, k)) {
            m.key = k;
            m.pattern = p;
            return kVcSuccess;
        }
    }
    // A new root goes in front of the older ones; a root met again is changed where it stands.
    inst.mappings.insert(inst.mappings.begin(), vc_mapping {k, p});
    return kVcSuccess;
}

// One line without its line feed, however long; false at the end of the
// file.
bool read_line(std::FILE *in, std::string *line)
{
    line->clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n')
        *line += char(c);
    // Text before the end of the file counts as a line even without a line feed, so a last
    // unterminated setting is not lost.
    return c != EOF || !line->empty();
}

bool blank_line(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), is_blank);
}

} // namespace

void config_set_defaults(vc_instance &inst)
{
    for (const char *name : {"addcr", "century", "keywordexpand", "writeprotect"})
        config_set(inst, name, nullptr, kVcOptSystem);
    config_set(inst, "logformat", "%C %u %r %f %D %l", kVcOptSystem);
}

int config_set(vc_instance &inst, std::string_view name, const char *value, unsigned flags)
{
    // The root may be part of the name, so worktoarch is matched as a prefix, and before lower()
    // would destroy the root's case. The flags are not kept for a mapping.
    if (starts_with_ci(name, kWorkToArch))
        return set_mapping(inst, name.substr(kWorkToArch.size()), value);

    std::string key = lower(name);
    if (vc_option *opt = find_option(inst.options, key)) {
        if (opt->flags & kVcOptEnforced)
            return kVcConfigEnforced;
        // Flags are replaced as a whole, but a null value leaves the stored one: after foo=1, a
        // line nofoo turns the option off and keeps "1".
        opt->flags = flags;
        // An equal value is not assigned again, which leaves pointers handed out by config_get for
        // this option intact.
        if (value && (!opt->value || *opt->value != value))
            opt->value = value;
        return kVcSuccess;
    }
    vc_option opt;
    opt.name = key;
    if (value)
        opt.value = value;
    opt.flags = flags;
    inst.options.insert(inst.options.begin(), std::move(opt));
    return kVcSuccess;
}

// The result may point into the store, so it must not be kept across a change of the options. The
// negated flag plays no part: an option switched off still gives its value.
const char *config_get(const vc_instance &inst, std::string_view name, const char *dflt)
{
    strip_prefixes(name);
    const vc_option *opt = find_option(inst.options, lower(name));
    if (opt && opt->value && !opt->value->empty())
        return opt->value->c_str();
    return dflt;
}

bool config_test(const vc_instance &inst, std::string_view name)
{
    unsigned asked = strip_prefixes(name);
    const vc_option *opt = find_option(inst.options, lower(name));
    if (opt)
        return !(opt->flags & kVcOptNegated);
    return !(asked & kVcOptNegated);
}

int config_parse_line(vc_instance &inst, std::string_view line, unsigned extra_flags, const char *found_in)
{
    // With the prefixes gone, the letter test sees the name itself, so a leading blank or a blank
    // after Enforce makes the line bad.
    unsigned flags = strip_prefixes(line) | extra_flags;
    if (line.empty() || !std::isalpha((unsigned char)line.front()))
        return kVcBadConfigOptionLine;
    // The first "#" ends the line wherever it stands, so a value cannot contain one.
    line = line.substr(0, line.find('#'));

    std::string_view name = line;
    std::string value;
    // Tells "foo=", which stores an empty value, from "foo", which leaves an earlier value alone.
    bool has_value = false;
    std::size_t eq = line.find('=');
    if (eq != std::string_view::npos) {
        name = line.substr(0, eq);
        value = std::string(trim_right(skip_blanks(line.substr(eq + 1))));
        has_value = true;
    }
    name = trim_right(name);
    if (found_in) {
        // The check gets the name without prefixes and in lower case, so EnforceRcsWork is judged
        // as rcswork. A refused setting still returns success, so that the rest of the file is
        // read.
        std::string key = lower(name);
        if (const char *why = host_found_setting_refusal(key, value)) {
            vc_report(0, kHostSettingIgnored, key.c_str(), found_in, why,
                      host_setting_has_variable(key) ? kHostAllowSystem : kHostAllowSystemFile);
            return kVcSuccess;
        }
    }
    int status = config_set(inst, name, has_value ? value.c_str() : nullptr, flags);
    // A line that loses against an enforced option is passed over silently; as an error it would
    // stop the file.
    return status == kVcConfigEnforced ? kVcSuccess : status;
}

int config_read_file(vc_instance &inst, const char *file, unsigned extra_flags, bool found)
{
    std::string why;
    std::FILE *in = host_open_config(
        file, (extra_flags & kVcOptSystem) ? host_config_kind::kSystem : host_config_kind::kLocal, &why);
    if (!in) {
        // Saved at once, because reporting the reason may change errno.
        int err = errno;
        if (!why.empty())
            vc_report(0, kHostConfigNotRead, file, why.c_str());
        return vc_set_status(&inst, kVcCannotOpenConfig, err);
    }

    std::string line;
    int line_number = 0;
    int status = kVcSuccess;
    while (status == kVcSuccess && read_line(in, &line)) {
        ++line_number;
        // Only a "#" in the first column makes a comment here; one after leading blanks reaches
        // the parser and gives status 28.
        if ((!line.empty() && line.front() == '#') || blank_line(line))
            continue;
        status = config_parse_line(inst, line, extra_flags, found ? file : nullptr);
    }
    std::fclose(in);
    // Settings from the lines before the bad one stay in the store.
    if (status != kVcSuccess)
        return vc_set_status(&inst, status, status == kVcBadConfigOptionLine ? line_number : 0);
    return vc_set_status(&inst, kVcSuccess);
}

std::string config_system_file()
{
    return host_root_prefix() + "/etc/rcs.rc";
}

int vc_read_config(const char *file)
{
    vc_instance *inst = vc_find_caller();
    if (!inst)
        return kVcInvalidCaller;
    return config_read_file(*inst, file, 0);
}

int vc_read_found_config(const char *file)
{
    vc_instance *inst = vc_find_caller();
    if (!inst)
        return kVcInvalidCaller;
    return config_read_file(*inst, file, 0, true);
}

int vc_set_option(const char *name, const char *value)
{
    vc_instance *inst = vc_find_caller();
    if (!inst)
        return kVcInvalidCaller;
    std::string_view n = name ? name : "";
    unsigned flags = strip_prefixes(n);
    // A null name and a bare prefix such as "No" both end up empty here.
    if (n.empty())
        return vc_set_status(inst, kVcInvalidArgument);
    return vc_set_status(inst, config_set(*inst, n, value, flags));
}

const char *vc_get_option(const char *name, const char *dflt)
{
    vc_instance *inst = vc_find_caller();
    if (!inst || !name)
        return dflt;
    return config_get(*inst, name, dflt);
}

bool vc_test_option(const char *name)
{
    vc_instance *inst = vc_find_caller();
    std::string_view n = name ? name : "";
    // Without an instance the answer comes from the prefix alone: "compress" gives true,
    // "nocompress" false.
    if (!inst) {
        vc_instance empty;
        return config_test(empty, n);
    }
    return config_test(*inst, n);
}
