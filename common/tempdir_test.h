// Test support: a fresh directory under /tmp, removed with its contents,
// and helpers to write files and to set environment variables for a test.
#ifndef COMMON_TEMPDIR_TEST_H
#define COMMON_TEMPDIR_TEST_H

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/commontestXXXXXX";
        if (mkdtemp(tmpl))
            path_ = tmpl;
        EXPECT_FALSE(path_.empty());
    }
    ~TempDir()
    {
        std::string cmd = "chmod -R u+rwx '" + path_ + "' && rm -rf '" + path_ + "'";
        if (!path_.empty() && std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << path_;
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &leaf) const { return path_ + "/" + leaf; }

    // Writes a file below the directory and returns its path.
    std::string write(const std::string &leaf, const std::string &content) const
    {
        std::string name = *this / leaf;
        std::FILE *f = std::fopen(name.c_str(), "wb");
        EXPECT_NE(f, nullptr) << name;
        if (f) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        return name;
    }

private:
    std::string path_;
};

// Sets or unsets environment variables for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char *, const char *>> vars)
    {
        for (auto [name, value] : vars) {
            const char *old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        for (auto &[name, old] : saved_) {
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Changes the current directory for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string &dir)
    {
        char buf[4096];
        if (getcwd(buf, sizeof buf))
            old_ = buf;
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~ScopedCwd()
    {
        if (chdir(old_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << old_;
    }

private:
    std::string old_;
};

#endif
