// Environment variables and the current directory changed for one scope
// and put back at its end.
#ifndef TESTING_SCOPED_ENV_H
#define TESTING_SCOPED_ENV_H

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rcs_testing {

// Sets each variable to its value, or unsets it for a null value; a
// change of TZ is made known to the time functions.
class scoped_env {
public:
    scoped_env(std::initializer_list<std::pair<const char *, const char *>> vars);
    ~scoped_env();
    scoped_env(const scoped_env &) = delete;
    scoped_env &operator=(const scoped_env &) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Throws std::runtime_error when dir cannot be entered.
class scoped_cwd {
public:
    explicit scoped_cwd(const std::string &dir);
    ~scoped_cwd();
    scoped_cwd(const scoped_cwd &) = delete;
    scoped_cwd &operator=(const scoped_cwd &) = delete;

private:
    std::string old_;
};

} // namespace rcs_testing

#endif
