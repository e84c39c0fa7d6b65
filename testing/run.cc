/*
 * Starts a program in a child process, feeds its input and gathers both outputs together, then
 * reports how it ended. run_program makes the pipes and forks; the child goes into start_child and
 * never comes back, while the parent moves bytes in exchange and then reaps the child. SIGPIPE is
 * ignored process-wide during the exchange, so runs belong on one thread at a time. The small
 * functions after it prepare options, argument lists and environments for such runs.
 */
#include "testing/run.h"

#include "testing/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace rcs_testing {

namespace {

using clock = std::chrono::steady_clock;

// The pointers lead into strings itself, so that vector must outlive the result and stay unchanged
// while it is in use.
std::vector<char *> c_strings(std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (std::string &s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The pipes of one run, parent's ends; -1 once closed.
struct pipes {
    int in = -1, out = -1, err = -1;
};

// The -1 makes a second close harmless and takes the descriptor out of polling, since poll skips
// negative ones.
void close_fd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// In the child: the pipe ends on 0, 1 and 2, then the program.
[[noreturn]] void start_child(char **argv, char **envp, const std::string &dir, int in, int out, int err)
{
    // A process group of its own lets the timeout reach whatever the program starts in turn.
    setpgid(0, 0);
    if (in < 0)
        in = open("/dev/null", O_RDONLY);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        _exit(127);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        _exit(127);
    execvpe(argv[0], argv, envp);
    // Reached only when the exec failed; _exit leaves alone the exit handlers and stdio buffers
    // copied from the parent.
    _exit(127);
}

// Moves bytes until both output pipes are closed or the deadline passes;
// false at the deadline.
bool exchange(pipes &p, std::string_view input, run_result &r, clock::time_point deadline)
{
    std::size_t sent = 0;
    char buffer[65536];
    while (p.out >= 0 || p.err >= 0) {
        pollfd fds[3] = {{p.out, POLLIN, 0}, {p.err, POLLIN, 0}, {p.in, POLLOUT, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0)
            return false;
        int n = poll(fds, 3, static_cast<int>(left.count()));
        if (n < 0 && errno != EINTR)
            return false;
        // After an interruption or an expired wait the loop goes round again and works out the
        // time left anew.
        if (n <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            int &fd = i == 0 ? p.out : p.err;
            if (fd < 0 || fds[i].revents == 0)
                continue;
            // Hang-ups and errors set revents too; this read turns them into the end of that
            // output.
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0)
                (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                close_fd(fd);
        }
        // Empty input comes here as well: nothing is left to send, so the pipe is closed and the
        // program sees the end of its input.
        if (p.in >= 0 && fds[2].revents != 0) {
            ssize_t put = write(p.in, input.data() + sent, input.size() - sent);
            if (put > 0)
                sent += static_cast<std::size_t>(put);
            if ((put < 0 && errno != EINTR && errno != EAGAIN) || sent == input.size())
                close_fd(p.in);
        }
    }
    return true;
}

} // namespace

run_result run_program(const std::vector<std::string> &argv, const run_options &options)
{
    run_result r;
    if (argv.empty())
        return r;
    std::vector<std::string> arg_strings = argv;
    std::vector<std::string> env_strings = options.env ? *options.env : environment_without({});
    std::vector<char *> args = c_strings(arg_strings);
    std::vector<char *> envp = c_strings(env_strings);
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if ((options.input && pipe2(in, O_CLOEXEC) != 0) || pipe2(out, O_CLOEXEC) != 0 ||
        pipe2(err, O_CLOEXEC) != 0) {
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0)
                close(fd);
        return r;
    }
    pid_t pid = fork();
    if (pid == 0)
        start_child(args.data(), envp.data(), options.dir, in[0], out[1], err[1]);
    pipes p {in[1], out[0], err[0]};
    // While the parent held its copies of the write ends, the outputs would never come to an end.
    for (int fd : {in[0], out[1], err[1]})
        if (fd >= 0)
            close(fd);
    if (pid < 0) {
        close_fd(p.in), close_fd(p.out), close_fd(p.err);
        return r;
    }
    // A blocking write could wait on a program that is itself waiting for its output to be read.
    // With O_NONBLOCK a full pipe gives EAGAIN, and exchange goes back to reading.
    if (p.in >= 0)
        fcntl(p.in, F_SETFL, O_NONBLOCK);
    // A program that stops reading its input must not end this one.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    // Done after the fork because an ignored signal stays ignored across an exec, and the program
    // would inherit it.
    sigaction(SIGPIPE, &ignore, &old);
    auto deadline = clock::now() + std::chrono::seconds(options.timeout_seconds);
    if (!exchange(p, options.input.value_or(""), r, deadline)) {
        r.timed_out = true;
        kill(-pid, SIGKILL);
        // Covers a child that has not yet reached setpgid, when the group does not exist.
        kill(pid, SIGKILL);
    }
    // Input may still be open if the program closed its outputs first; closing it before waitpid
    // lets a program that reads to the end finish.
    close_fd(p.in), close_fd(p.out), close_fd(p.err);
    sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}

run_options in_dir(const std::string &dir)
{
    run_options o;
    o.dir = dir;
    return o;
}

std::string first_line(std::string_view text)
{
    return std::string(text.substr(0, text.find('\n')));
}

std::vector<std::string> split_words(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t\n", at)) != std::string_view::npos) {
        // The last word has no blank after it, so npos is cut down to the text's length.
        std::size_t end = std::min(text.find_first_of(" \t\n", at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::vector<std::string> environment_without(std::initializer_list<std::string_view> names,
                                             const std::vector<std::string> &extra)
{
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        std::string_view entry = *e;
        bool dropped = false;
        // The '=' must follow directly: the name "TZ" drops "TZ=UTC" but keeps "TZDIR=/x".
        for (std::string_view name : names)
            dropped = dropped ||
                (entry.size() > name.size() && entry.substr(0, name.size()) == name &&
                 entry[name.size()] == '=');
        if (!dropped)
            env.emplace_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

bool extract_roots_tar(const std::string &from, const std::string &to)
{
    const std::string tar = to + ".tar";
    return run_program({"tar", "--owner=0", "--group=0", "-cf", tar, "-C", from, "."}).status == 0 &&
        make_dirs(to) && run_program({"tar", "-xpf", tar, "-C", to}).status == 0;
}

} // namespace rcs_testing
