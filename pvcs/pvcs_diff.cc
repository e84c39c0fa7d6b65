// Running the difference programs and copying their output.
#include "pvcs/pvcs_diff.h"

#include <cerrno>
#include <vector>

#include "common/diag.h"
#include "common/rcsformat.h"
#include "host/process.h"
#include "pvcs/pvcs_settings.h"
#include "pvcs/pvcs_temp.h"

namespace {

std::string program_or(const std::optional<std::string> &path, const char *fallback) {
  return (path && !path->empty()) ? *path : fallback;
}

// The text program's output must be an edit script: empty, or starting
// with one of its commands.  A script of another form leaves errno 0, as
// no system service failed.
bool looks_like_script(const std::string &out_file) {
  std::FILE *f = std::fopen(out_file.c_str(), "rbe");
  if (!f) return false;
  errno = 0;
  int c = std::getc(f);
  int error = std::ferror(f) ? errno : 0;
  std::fclose(f);
  errno = error;
  return c == EOF ? error == 0 : (c == 'a' || c == 'd');
}

// A program that ran and ended with an unacceptable status carries no
// system error: the message then gets no stale system text.
void clear_error_of_run(int status) {
  if (status >= 0) errno = 0;
}

}  // namespace

int run_diff(const std::string &options, const std::string &base_file, const std::string &rev_file,
             const std::string &out_file, bool check, const std::optional<std::string> &path) {
  std::vector<std::string> argv{program_or(path, "diff"), options, "--", base_file, rev_file};
  int status = host_run_redirected(argv, out_file.c_str());
  if (status != 0 && status != 1) {
    clear_error_of_run(status);
    diag_fatal(1, 1, "\"diff\" command interrupted or failed");
  }
  if (check && !looks_like_script(out_file)) diag_fatal(1, 1, "\"diff\" command interrupted or failed");
  return status;
}

int run_diffb(const std::string &options, const std::string &base_file, const std::string &rev_file,
              const std::string &out_file, const std::optional<std::string> &path) {
  std::vector<std::string> argv{program_or(path, "diffb"), options, base_file, rev_file};
  int status = host_run_redirected(argv, out_file.c_str());
  if (status != 0 && status != 1) {
    clear_error_of_run(status);
    diag_fatal(1, 1, "\"diffb\" command interrupted or failed");
  }
  return status;
}

int diff_step(const pvcs_archive &archive, const pvcs_revision &base, const pvcs_revision &rev, std::FILE *out) {
  std::string out_file;
  if (pvcs_temp_create(out_file) != 0) {
    diag_error(1, "creating diff output name for rev %s", rev.number.c_str());
    return -1;
  }
  const pvcs_settings &settings = pvcs_config();
  if (archive.binary)
    run_diffb("-n", base.temp_name, rev.temp_name, out_file, settings.diffbpath);
  else
    run_diff(settings.diff_options, base.temp_name, rev.temp_name, out_file, true, settings.diffpath);
  std::FILE *f = std::fopen(out_file.c_str(), "rbe");
  if (!f) {
    diag_error(1, "opening diff output file %s", out_file.c_str());
    pvcs_temp_remove(out_file);
    return -1;
  }
  for (int c; (c = std::getc(f)) != EOF;) rcs_put_quoted(out, c);
  std::fclose(f);
  pvcs_temp_remove(out_file);
  return 0;
}
