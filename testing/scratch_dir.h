// A fresh directory for one test, removed with everything in it when the
// object goes, read-only entries included (first copied below the
// directory RCS_TESTING_KEEP names, when that variable is set).
#ifndef TESTING_SCRATCH_DIR_H
#define TESTING_SCRATCH_DIR_H

#include <string>
#include <string_view>

namespace rcs_testing {

class scratch_dir {
public:
    // Made as /tmp/PREFIX.XXXXXX; throws std::runtime_error when it cannot be.
    explicit scratch_dir(const std::string &prefix = "rcs-test");
    ~scratch_dir();
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    // Writes bytes to the file name below the directory and returns its
    // path; throws std::runtime_error when the file cannot be written.
    std::string write(const std::string &name, std::string_view bytes) const;

private:
    std::string path_;
};

// Removes path and, for a directory, everything below it (symbolic links
// are removed, not followed); directories without write or search
// permission for the owner are given it first.  False when something is
// left.
bool remove_tree(const std::string &path);

} // namespace rcs_testing

#endif
