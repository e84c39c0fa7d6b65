/*
 * Changes environment variables or the current directory in a constructor and restores the earlier
 * state in the destructor.
 */
#include "testing/scoped_env.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace rcs_testing {

namespace {

void put(const std::string &name, const std::optional<std::string> &value)
{
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
    if (name == "TZ")
        tzset();
}

} // namespace

scoped_env::scoped_env(std::initializer_list<std::pair<const char *, const char *>> vars)
{
    for (auto [name, value] : vars) {
        const char *old = std::getenv(name);
        // Copied before put, as setenv may invalidate the pointer from getenv. nullopt keeps an
        // unset variable apart from an empty one.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        put(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
}

scoped_env::~scoped_env()
{
    // Goes backwards so that a variable listed twice ends with the value saved first, the one from
    // before the scope.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        put(it->first, it->second);
}

scoped_cwd::scoped_cwd(const std::string &dir)
{
    std::error_code ec;
    old_ = std::filesystem::current_path(ec).string();
    if (chdir(dir.c_str()) != 0)
        throw std::runtime_error("cannot enter " + dir);
}

scoped_cwd::~scoped_cwd()
{
    if (chdir(old_.c_str()) != 0)
        std::fprintf(stderr, "cannot return to %s\n", old_.c_str());
}

} // namespace rcs_testing
