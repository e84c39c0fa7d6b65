/*
 * Writes small configuration files into a scratch directory, loads them with config_load and
 * checks the global record rcs_config, the list behind archive_path_list and the exact text sent
 * to the message stream. The load helper of the fixture serves the tests of parsing and
 * precedence, while tests that need odd files call config_load directly. A derived fixture goes
 * through front_end_startup to check how the command line selects the configuration file. The
 * loaded record, the cached ROOTDIR and the message state belong to the whole process, so a test
 * must load again or reset them before it relies on their values.
 */
#include "common/archpath.h"
#include "common/config.h"
#include "common/frontend.h"
#include "common/options.h"
#include "common/diag.h"
#include "testing/captured_stream.h"
#include "testing/scoped_env.h"
#include "testing/scratch_dir.h"

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Fixture that keeps the developer's own environment out of the results: each variable listed in
// the constructor would otherwise override or add to what the test files say. A test that wants
// one of them sets it in an inner scope.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest()
        : env_({{"LOGNAME", nullptr},
                {"RCSWORK", nullptr},
                {"RCSPATH", nullptr},
                {"RCSDIR", nullptr},
                {"ROOTDIR", nullptr},
                {"DIFFPATH", nullptr}})
    {
        // The expected messages begin with this name, as the message code puts "tolmach: " before
        // errors and "tolmach warning: " before warnings.
        diag_set_program("tolmach");
        diag_set_quiet(false);
        // root_path keeps the copy of ROOTDIR it took at its first use, so the copy of an earlier
        // test has to go, and only after env_ has cleared the variable.
        root_path_reset();
    }

    // Loads the given system and local file contents (no local file when
    // local is null); returns what went to standard error.
    std::string load(const std::string &system, const char *local = nullptr, int program = kProgTolmach,
                     config_local source = config_local::kNamed)
    {
        // Both files are written anew at each call, so one test can load many times. A null local
        // names a file this helper never creates, which is not the same case as "", an existing
        // empty file.
        std::string sys = dir_.write("system.rc", system);
        std::string loc = local ? dir_.write("local.rc", local) : dir_ / "missing.rc";
        // The capture has to be in place before config_load, since the messages are written and
        // flushed as they arise, not collected for later.
        rcs_testing::captured_stream capture(diag_set_stream);
        config_load(sys.c_str(), loc.c_str(), source, program);
        return capture.take();
    }

    std::string sys_name() const { return dir_ / "system.rc"; }

    rcs_testing::scratch_dir dir_;
    rcs_testing::scoped_env env_;
};

TEST_F(ConfigTest, Defaults)
{
    // The empty result also shows that a local file that does not exist is passed over without a
    // message.
    EXPECT_EQ(load(""), "");
    const config_record &c = *rcs_config;
    EXPECT_EQ(c.user_name, "unknown");
    EXPECT_EQ(c.archive_path_pattern, "%v%d/rcs/%f");
    // The values stand in the order of the option indices. If kOptCount grows, the missing entries
    // are zero, so a new option with another default needs its own entry here.
    int defaults[kOptCount] = {1, 0, 0, 1, 1, 0, 0, 1};
    for (int i = 0; i < kOptCount; ++i) {
        EXPECT_EQ(c.option_value[i], defaults[i]) << i;
        EXPECT_FALSE(c.option_enforced[i]);
    }
    EXPECT_EQ(config_value(kOptRcscompat), 0);
    // The default pattern is cut at its codes: nothing stands before the directory code, "/rcs/"
    // follows it, and %f has no text on either side.
    ASSERT_EQ(archive_path_list().size(), 1u);
    const path_entry &e = archive_path_list()[0];
    EXPECT_TRUE(e.dir_prefix.empty());
    EXPECT_TRUE(e.dir_code);
    EXPECT_EQ(e.dir_suffix, "/rcs/");
    EXPECT_TRUE(e.file_prefix.empty());
    EXPECT_TRUE(e.file_code);
    EXPECT_TRUE(e.file_suffix.empty());
}

TEST_F(ConfigTest, OptionLines)
{
    // Each row is a complete system file with the state it must leave. Case, surrounding blanks, a
    // trailing comment and an "=" without a value make no difference. Of plain lines the last one
    // wins, but the first enforced line fixes the option: after enforcenowriteprotect neither
    // writeprotect nor enforcewriteprotect brings the value back to 1.
    struct {
        const char *file;
        int index;
        int value;
        bool enforced;
    } cases[] = {
        {"nowriteprotect\n", kOptWriteprotect, 0, false},
        {"strictlocks\n", kOptStrictlocks, 1, false},
        {"StrictLocks\n", kOptStrictlocks, 1, false},
        {"STRICTLOCKS\n", kOptStrictlocks, 1, false},
        {"  nocentury  \n", kOptCentury, 0, false},
        {"rcscompat\n", kOptRcscompat, 1, false},
        {"enforcenokeywordexpand\n", kOptKeywordexpand, 0, true},
        {"enforceaddcr\n", kOptAddcr, 1, true},
        {"strictlocks=\n", kOptStrictlocks, 1, false},
        {"strictlocks=   \n", kOptStrictlocks, 1, false},
        {"strictlocks # on\n", kOptStrictlocks, 1, false},
        {"nowriteprotect\nwriteprotect\n", kOptWriteprotect, 1, false},
        {"enforcenowriteprotect\nwriteprotect\nenforcewriteprotect\n", kOptWriteprotect, 0, true},
        // Not the converters' business: compression and encryption stay off.
        {"compress\n", kOptCompress, 0, false},
        {"encrypt\n", kOptEncrypt, 0, false},
        {"enforcenocompress\n", kOptCompress, 0, true},
    };
    for (const auto &c : cases) {
        // Each load starts from the defaults again, so a value or an enforcement from one row does
        // not reach the next.
        EXPECT_EQ(load(c.file), "") << c.file;
        EXPECT_EQ(rcs_config->option_value[c.index], c.value) << c.file;
        EXPECT_EQ(rcs_config->option_enforced[c.index], c.enforced) << c.file;
    }
}

TEST_F(ConfigTest, CompressAndEncryptForTheCheckInProgram)
{
    load("compress\nnoencrypt\n", nullptr, kProgCheckin);
    EXPECT_EQ(rcs_config->option_value[kOptCompress], 1);
    // For this program an explicit "no" is stored as -1, not 0, so code that reads the value must
    // not take every nonzero value for "on". The same lines leave 0 for birrow.
    EXPECT_EQ(rcs_config->option_value[kOptEncrypt], -1);
    load("compress\nnoencrypt\n", nullptr, kProgBirrow);
    EXPECT_EQ(rcs_config->option_value[kOptCompress], 0);
    EXPECT_EQ(rcs_config->option_value[kOptEncrypt], 0);
}

TEST_F(ConfigTest, Warnings)
{
    // The messages are printf formats whose %s takes the system file's name. They quote what is
    // left after parsing: "no writeprotect" loses its "no" and keeps the blank, "enforce" leaves
    // an empty name, and "Frob" appears in lower case.
    struct {
        const char *line, *message;
    } cases[] = {
        {"logname=\n", "Bad option \"logname\" ignored in file \"%s\""},
        {"no writeprotect\n", "Bad option \" writeprotect\" ignored in file \"%s\""},
        {"enforce\n", "Bad option \"\" ignored in file \"%s\""},
        {"frobnicate\n", "Bad option \"frobnicate\" ignored in file \"%s\""},
        {"Frob=1\n", "\"=\" sign ignored after \"frob\" in file \"%s\""},
        {"nowriteprotect=yes\n", "\"=\" sign ignored after \"nowriteprotect\" in file \"%s\""},
        {"a=1 # trailing\n", "\"=\" sign ignored after \"a\" in file \"%s\""},
    };
    int errors = diag_error_count(), warnings = diag_warning_count();
    for (const auto &c : cases) {
        char expected[512];
        // The buffer bounds the expected text, so a very long scratch path would be cut here and
        // make the comparison fail.
        std::snprintf(expected, sizeof expected, c.message, sys_name().c_str());
        EXPECT_EQ(load(c.line), std::string("tolmach warning: ") + expected + "\n") << c.line;
    }
    // The counters only ever grow within the process, so they are compared with the values taken
    // before the loop. diag_config_warning prints the same prefix as diag_warning but leaves the
    // warning count alone.
    EXPECT_EQ(diag_error_count(), errors);
    EXPECT_EQ(diag_warning_count(), warnings) << "configuration warnings are not counted";
    EXPECT_EQ(rcs_config->option_value[kOptWriteprotect], 1);
}

TEST_F(ConfigTest, SilentLines)
{
    // Lines that are accepted or dropped without a word. An empty name before "=" is silent,
    // unlike the empty name that "enforce" leaves, and so are an unknown network and a worktoarch
    // without a pattern.
    const char *silent[] = {
        "# comment only\n",
        "\n",
        "   \n",
        "=value\n",
        "network=token-ring\n",
        "\x1a",
        "tolmach=-v\n",
        "checkin=-q\n",
        "merge=-x\n",
        "worktoarch=x\n",
        "worktoarch(c:/src)=d:/rcs\n",
    };
    for (const char *line : silent)
        EXPECT_EQ(load(line), "") << line;
}

TEST_F(ConfigTest, LongLinesAreAppliedWhole)
{
    for (std::size_t length : {600, 5000}) {
        // The 16 characters are "rcspath = " (10), the leading slash (1) and "/%f,v" (5). For a
        // length of 600 the directory therefore gets 584 times x, and the line is exactly 600
        // long.
        std::string dir = "/" + std::string(length - 16, 'x');
        std::string line = "rcspath = " + dir + "/%f,v";
        ASSERT_EQ(line.size(), length);
        // The option on the second line shows that reading resumes at the true line end. A reader
        // that cut the long line into pieces would warn about the remainder or lose the end of the
        // pattern.
        EXPECT_EQ(load(line + "\nnowriteprotect\n"), "") << length;
        ASSERT_EQ(archive_path_list().size(), 1u) << length;
        EXPECT_EQ(archive_path_list()[0].dir_prefix, dir + "/") << length;
        EXPECT_EQ(archive_path_list()[0].file_suffix, ",v") << length;
        EXPECT_EQ(rcs_config->option_value[kOptWriteprotect], 0) << length;
    }
    // An unknown name of this length is quoted in full and gives one warning, not one for each
    // piece of the line.
    EXPECT_EQ(load(std::string(5000, 'q') + "\nstrictlocks\n"),
              "tolmach warning: Bad option \"" + std::string(5000, 'q') + "\" ignored in file \"" +
                  sys_name() + "\"\n");
    EXPECT_EQ(rcs_config->option_value[kOptStrictlocks], 1);
}

TEST_F(ConfigTest, JunkFilesNeverStopTheRun)
{
    // A fixed seed makes the junk the same in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    unsigned seed = 12345;
    for (int round = 0; round < 40; ++round) {
        std::string junk;
        for (int i = 0; i < 700; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The byte comes from the middle of the state because the low bits of such a generator
            // repeat after a short period.
            junk += static_cast<char>(seed >> 16);
        }
        // The system file gets all 700 bytes, zero bytes included, while the local text is passed
        // as a C string and ends at the first zero byte. The warnings are of no interest here.
        load(junk, junk.c_str());
        ASSERT_NE(rcs_config, nullptr);
        // Whatever the files hold, a load must leave a user name and at least one archive path.
        EXPECT_FALSE(rcs_config->user_name.empty());
        EXPECT_FALSE(archive_path_list().empty());
    }
}

TEST_F(ConfigTest, KeywordLines)
{
    // Keywords are matched without regard to case, whereas values keep theirs, except that the
    // network name is lowered. A blank inside a value stays, as in "/opt/diff dir/diff".
    load("LogName = Bob@Home\n"
         "diffbpath=/usr/bin/diffb\n"
         "logfile=C:\\LOG\\rcs.log\n"
         "logformat=%u %f\n"
         "rcswork=%d\n"
         "network=NOVELL\n"
         "worktoarch(c:/src)=d:/rcs/src\n"
         "WorkToArch (c:/lib) =d:/rcs/lib\n"
         "diffpath=/opt/diff dir/diff\n");
    const config_record &c = *rcs_config;
    EXPECT_EQ(c.user_name, "Bob_Home");
    EXPECT_EQ(c.diffb_path, "/usr/bin/diffb");
    EXPECT_EQ(c.diff_path, "/opt/diff dir/diff");
    // diffpath is not only stored but also exported as DIFFPATH, so a load can change the
    // environment of this process.
    ASSERT_NE(std::getenv("DIFFPATH"), nullptr);
    EXPECT_STREQ(std::getenv("DIFFPATH"), "/opt/diff dir/diff");
    EXPECT_EQ(c.log_file, "C:\\LOG\\rcs.log");
    EXPECT_EQ(c.log_format, "%u %f");
    EXPECT_EQ(c.work_pattern, "%d");
    EXPECT_EQ(c.network, "novell");
    ASSERT_EQ(c.worktoarch.size(), 2u);
    // In both spellings one character after the keyword is dropped: the parenthesis in
    // "worktoarch(c:/src)", but the blank in "WorkToArch (c:/lib)", which therefore keeps its
    // opening parenthesis. The closing one stays in the pattern either way.
    EXPECT_EQ(c.worktoarch[0].pattern, "c:/src)");
    EXPECT_EQ(c.worktoarch[0].archive, "d:/rcs/src");
    EXPECT_EQ(c.worktoarch[1].pattern, "(c:/lib)");
    EXPECT_EQ(c.worktoarch[1].archive, "d:/rcs/lib");
}

// The bound of birrow's rebuilt texts: a count of bytes with an optional
// unit; anything else is warned about and leaves the default (0).
TEST_F(ConfigTest, PvcsTextLimit)
{
    // Units count in powers of 1024 and in either case. 4194304G is 2^22 * 2^30 = 2^52 and fits,
    // while 8589934592g is 2^33 * 2^30 = 2^63, one more than an int64_t can hold, and is refused.
    // The number must come first, and only a single unit letter may follow it directly.
    struct {
        const char *value;
        int64_t limit;
    } cases[] = {
        {"4096", 4096},
        {"4k", 4096},
        {"3M", 3 << 20},
        {"2g", int64_t {2} << 30},
        {"4194304G", int64_t {1} << 52},
        {"0", 0},
        {"12x", 0},
        {"k", 0},
        {"-5", 0},
        {"1 m", 0},
        {"5mb", 0},
        {"99999999999999999999", 0},
        {"8589934592g", 0},
    };
    for (const auto &c : cases) {
        std::string err = load(std::string("pvcstextlimit = ") + c.value + "\n");
        EXPECT_EQ(rcs_config->pvcs_text_limit, c.limit) << c.value;
        // An expected limit of 0 also means that the value is refused. The row "0" thus expects a
        // warning too: zero cannot be asked for, it is only the default.
        std::string warning = c.limit ? ""
                                      : std::string("tolmach warning: Bad value \"") + c.value +
                "\" of \"pvcstextlimit\" ignored in file \"" + sys_name() + "\"\n";
        EXPECT_EQ(err, warning) << c.value;
    }
}

TEST_F(ConfigTest, UserNames)
{
    // Unsuitable characters after the first become underscores, but an unsuitable first character,
    // such as a digit, a blank or "@", refuses the whole name. The high bytes show that this goes
    // by single values: 0x81 and 0xa7 are kept, 0x9b and 0xfe are replaced.
    struct {
        const char *given, *expected;
    } cases[] = {
        {"bob", "bob"},          {"bob@home", "bob_home"},   {"_x,y:z;w", "_x_y_z_w"},
        {"a b\tc", "a_b_c"},     {"Jo.Do-e!~", "Jo.Do-e!~"}, {"\x81ser\xfe", "\x81ser_"},
        {"\xa7z\x9b", "\xa7z_"}, {"1bob", nullptr},          {"", nullptr},
        {" bob", nullptr},       {"@bob", nullptr},          {"\xa8x", nullptr},
    };
    for (const auto &c : cases) {
        // check_user_name changes the text in place, so it needs a writable copy and cannot be
        // given the literal.
        std::string text = c.given;
        char *r = check_user_name(text.data());
        if (!c.expected) {
            EXPECT_EQ(r, nullptr) << c.given;
            continue;
        }
        // A result that is not null is the caller's own buffer, so there is nothing to free, and
        // it lives only as long as that buffer.
        ASSERT_EQ(r, text.data()) << c.given;
        EXPECT_STREQ(r, c.expected);
    }
    EXPECT_EQ(check_user_name(nullptr), nullptr);
}

TEST_F(ConfigTest, UserNamePrecedence)
{
    // The order is LOGNAME, local file, system file, then "unknown". An invalid name counts as not
    // given and lets the next source through: with LOGNAME=9lives the result is the "sys" of the
    // system file.
    load("logname=sys\n", "logname=loc\n");
    EXPECT_EQ(rcs_config->user_name, "loc");
    load("logname=sys\n", "nowriteprotect\n");
    EXPECT_EQ(rcs_config->user_name, "sys");
    load("logname=sys\nnetwork=pcnfs\n");
    EXPECT_EQ(rcs_config->user_name, "sys") << "the network gives no name here";
    load("logname=1bad\n");
    EXPECT_EQ(rcs_config->user_name, "unknown");
    {
        rcs_testing::scoped_env env({{"LOGNAME", "env user"}});
        load("logname=sys\n", "logname=loc\n");
        EXPECT_EQ(rcs_config->user_name, "env_user");
    }
    {
        rcs_testing::scoped_env env({{"LOGNAME", "9lives"}});
        load("logname=sys\n");
        EXPECT_EQ(rcs_config->user_name, "sys");
    }
}

TEST_F(ConfigTest, LocalFileOverSystemFileAndEnforcement)
{
    // The system file is read first, so the local file replaces plain settings such as strictlocks
    // and logfile. The enforced writeprotect stays at 0 although the local file asks for 1.
    load("strictlocks\nenforcenowriteprotect\nlogfile=a\n", "nostrictlocks\nwriteprotect\nlogfile=b\n");
    EXPECT_EQ(rcs_config->option_value[kOptStrictlocks], 0);
    EXPECT_EQ(rcs_config->option_value[kOptWriteprotect], 0);
    EXPECT_EQ(rcs_config->log_file, "b");
}

TEST_F(ConfigTest, ArchivePathPrecedence)
{
    // With at(0) an empty list throws and fails the test, where an index would be undefined
    // behaviour.
    auto first_prefix = [] { return archive_path_list().at(0).dir_prefix; };
    // A second rcspath replaces the first instead of adding to it, and ";" separates the entries
    // of one line. The record keeps the pattern text unsplit.
    load("rcspath=/a/%f\nrcspath=/b/%f;/c/%f\n");
    EXPECT_EQ(archive_path_list().size(), 2u);
    EXPECT_EQ(first_prefix(), "/b/");
    EXPECT_EQ(rcs_config->archive_path_pattern, "/b/%f;/c/%f");

    load("rcspath=/a/%f\nrcsdir=/d\n");
    EXPECT_EQ(archive_path_list().size(), 1u) << "rcsdir never replaces a list";

    // The first rcsdir builds a list of two entries, its own directory and then the default
    // relative one. The second rcsdir finds a list already there and changes nothing, so here the
    // first line wins, unlike with rcspath.
    load("rcsdir=/d\nrcsdir=/e\n");
    ASSERT_EQ(archive_path_list().size(), 2u);
    EXPECT_EQ(first_prefix(), "/d/rcs/");
    EXPECT_FALSE(archive_path_list()[0].dir_code);
    EXPECT_TRUE(archive_path_list()[0].file_code);
    EXPECT_TRUE(archive_path_list()[1].dir_code);
    EXPECT_EQ(archive_path_list()[1].dir_suffix, "/rcs/");

    load("rcspath=/sys/%f\n", "rcspath=/loc/%f\n");
    EXPECT_EQ(first_prefix(), "/loc/");
    {
        // RCSPATH beats both files, and RCSDIR as well when both variables are set.
        rcs_testing::scoped_env env({{"RCSPATH", "/Env/%F"}, {"RCSDIR", "/rd"}});
        load("rcspath=/sys/%f\n", "rcspath=/loc/%f\n");
        EXPECT_EQ(first_prefix(), "/Env/") << "names keep their case";
        EXPECT_EQ(rcs_config->archive_path_pattern, "/Env/%F");
    }
    {
        // RCSDIR ranks below the files, the reverse of RCSPATH: the configured rcsdir wins first,
        // and only the empty configuration after it lets the variable take effect. Backslashes
        // become slashes in both cases.
        rcs_testing::scoped_env env({{"RCSDIR", "\\Rd"}});
        load("rcsdir=/File\\Sub\n");
        EXPECT_EQ(first_prefix(), "/File/Sub/rcs/") << "RCSDIR only without a configured list";
        load("");
        ASSERT_EQ(archive_path_list().size(), 2u);
        EXPECT_EQ(first_prefix(), "/Rd/rcs/") << "in DOS spelling";
    }
    {
        rcs_testing::scoped_env env({{"RCSWORK", "/W"}});
        load("rcswork=/file\n");
        EXPECT_EQ(rcs_config->work_pattern, "/W");
    }
}

TEST_F(ConfigTest, UnreadableFileIsReportedAndSkipped)
{
    std::string sub = dir_ / "sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    // A directory opens for reading but fails; a name below a regular file
    // cannot be opened for another reason than a missing file.
    std::string bad = dir_.write("plain", "") + "/rcs.rc";
    rcs_testing::captured_stream capture(diag_set_stream);
    // Called directly because load always writes a readable system file. The failure is printed as
    // an error with the system's text, yet the call returns and the defaults are in place.
    config_load(bad.c_str(), (dir_ / "none.rc").c_str(), config_local::kNamed, kProgTolmach);
    EXPECT_EQ(capture.take(), "tolmach: cannot open file \"" + bad + "\": Not a directory\n");
    EXPECT_EQ(rcs_config->user_name, "unknown");

    capture.take();
    config_load((dir_ / "none.rc").c_str(), sub.c_str(), config_local::kNamed, kProgTolmach);
    EXPECT_EQ(capture.take(), "tolmach: cannot open file \"" + sub + "\": Is a directory\n");
}

TEST_F(ConfigTest, ProgramOptionLists)
{
    // A list in the local file replaces the system file's list for the same program as a whole:
    // two options become one. The list for birrow, which the local file does not mention, is kept.
    load("tolmach=-v -Flist\nbirrow=-R/bin/diff\n", "tolmach=-v\n");
    ASSERT_TRUE(rcs_config->program_options[kProgTolmach]);
    EXPECT_EQ(rcs_config->program_options[kProgTolmach]->size(), 1u);
    ASSERT_TRUE(rcs_config->program_options[kProgBirrow]);
    EXPECT_EQ(rcs_config->program_options[kProgBirrow]->at(0).value, "/bin/diff");
    // A program without a line of its own has no list at all, which differs from an empty one, so
    // callers have to test before they use it.
    EXPECT_FALSE(rcs_config->program_options[kProgCheckin]);
    EXPECT_STREQ(config_program_key(kProgTolmach), "tolmach");
    EXPECT_STREQ(config_program_key(kProgBirrow), "birrow");
    EXPECT_EQ(config_program_key(kProgNone), nullptr);
}

// A local file found in the current directory came with the tree: what
// would run a program, convert files it lists, write out of the current
// directory or lift birrow's bound on rebuilt texts is ignored with a
// warning, the rest applies.  The same lines
// in a file named with -Y (or the system file) are obeyed.
TEST_F(ConfigTest, FoundFileRunsNothingAndStaysInTheTree)
{
    const std::string file_allows =
        "; to allow it, name the file with -Y, or put the setting in the system file";
    // Only a setting that a variable gives can go into the environment.
    auto warning = [&](const std::string &setting, const char *why, const char *allow = "") {
        return "tolmach warning: setting \"" + setting + "\" in configuration file \"" + dir_ / "local.rc" +
            "\" ignored: " + why + file_allows + allow + "\n";
    };
    const char *runs = "it names a program to run", *leaves = "it leads out of the current directory";
    const char *env = " or the environment";
    struct {
        const char *line;
        std::string warned; // empty: obeyed from a found file too
    } cases[] = {
        {"diffpath = ./evil.sh\n", warning("diffpath", runs)},
        {"diffbpath = /tmp/x\n", warning("diffbpath", runs)},
        {"birrow = -v -R./evil.sh\n", warning("birrow = -R", runs)},
        {"birrow = -Fnames\n", warning("birrow = -F", "it names files to convert")},
        {"rcspath = /etc/%f\n", warning("rcspath", leaves, env)},
        {"rcspath = %d/rcs/%f;..\\up/%f\n", warning("rcspath", leaves, env)},
        {"rcspath = %v:\\rcs\\%f\n", warning("rcspath", leaves, env)},
        {"rcsdir = C:\\rcs\n", warning("rcsdir", leaves, env)},
        {"rcswork = ../work\n", warning("rcswork", leaves, env)},
        {"logfile = /var/log/x\n", warning("logfile", leaves)},
        {"worktoarch src = d:/rcs/src\n", warning("worktoarch src", leaves)},
        {"pvcstextlimit = 4g\n", warning("pvcstextlimit", "it lifts a bound on what a conversion may write")},
        {"rcspath = %d/RCS/%f,v\n", ""},
        {"rcspath = %v%d/RCS/%f\n", ""},
        {"rcsdir = archives\n", ""},
        {"rcswork = ..work/x..\n", ""},
        {"birrow = -v -h\n", ""},
    };
    // What the settings of the table change, in one text.
    auto settings = [] {
        // List sizes stand in for the lists. That is enough to notice a dropped -R: "-v
        // -R./evil.sh" gives two options when obeyed and one when filtered.
        const config_record &c = *rcs_config;
        const auto &birrow = c.program_options[kProgBirrow];
        return c.diff_path + "|" + c.diffb_path + "|" + c.work_pattern + "|" + c.log_file + "|" +
            std::to_string(c.worktoarch.size()) + "|" + c.archive_path_pattern + "|" +
            std::to_string(archive_path_list().size()) + "|" + std::to_string(birrow ? birrow->size() : 0) +
            "|" + std::to_string(c.pvcs_text_limit);
    };
    // The baseline comes from two empty files, so that a difference from it can only come from the
    // line under test.
    load("", "");
    const std::string untouched = settings();
    for (const auto &c : cases) {
        EXPECT_EQ(load("", c.line, kProgBirrow, config_local::kFound), c.warned) << c.line;
        std::string found = settings();
        // The same line is loaded again as a named file, where it must be obeyed without a message
        // and must change something. Without this a row with no effect at all would pass as
        // "ignored".
        EXPECT_EQ(load("", c.line, kProgBirrow), "") << c.line;
        EXPECT_NE(settings(), untouched) << c.line;
        // Both ways of loading must agree exactly when no warning was due.
        EXPECT_EQ(found == settings(), c.warned.empty()) << c.line;
    }
    // The options that remain of a configured list keep their order.
    load("", "birrow = -v -R./evil.sh -h\n", kProgBirrow, config_local::kFound);
    ASSERT_TRUE(rcs_config->program_options[kProgBirrow]);
    ASSERT_EQ(rcs_config->program_options[kProgBirrow]->size(), 2u);
    // Lists hold the last option first, so -v -h is stored as h, v. Removing -R from between them
    // must not disturb that order.
    EXPECT_EQ(rcs_config->program_options[kProgBirrow]->at(0).letter, 'h');
    EXPECT_EQ(rcs_config->program_options[kProgBirrow]->at(1).letter, 'v');
    // diffpath reaches no child's environment either.
    unsetenv("DIFFPATH");
    load("", "diffpath = ./evil.sh\n", kProgBirrow, config_local::kFound);
    EXPECT_EQ(std::getenv("DIFFPATH"), nullptr);
}

TEST(ParseOptionString, Cases)
{
    struct opt_case {
        char letter;
        const char *value;
    };
    // Results are listed last option first. A value is attached or is the next word: "-F a b"
    // takes a and drops b, and a quote left open runs to the end. An empty quoted word does not
    // count, so -F "" b yields b. Letters are not checked against any table, hence "-vO" is v with
    // the value O.
    struct {
        const char *text;
        std::vector<opt_case> expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"-v", {{'v', nullptr}}},
        {"-Ffile", {{'F', "file"}}},
        {"-F file", {{'F', "file"}}},
        {"-vO", {{'v', "O"}}},
        {"-v -Fa", {{'F', "a"}, {'v', nullptr}}},
        {"-F \"a b\" -v", {{'v', nullptr}, {'F', "a b"}}},
        {"-F 'a b", {{'F', "a b"}}},
        {"-F a b", {{'F', "a"}}},
        {"-F \"\" b", {{'F', "b"}}},
        {"- -v", {{'v', nullptr}}},
        {"loose -v", {{'v', nullptr}}},
        {"-", {}},
    };
    for (const auto &c : cases) {
        option_list list = parse_option_string(c.text);
        ASSERT_EQ(list.size(), c.expected.size()) << c.text;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].letter, c.expected[i].letter) << c.text;
            if (c.expected[i].value)
                EXPECT_EQ(list[i].value, c.expected[i].value) << c.text;
            else
                EXPECT_FALSE(list[i].value) << c.text;
        }
    }
    EXPECT_TRUE(parse_option_string(nullptr).empty());
}

TEST(RootPath, Cases)
{
    // ROOTDIR is put only before a path that begins with a separator, with one separator at the
    // joint: "/r/" and "/r" give the same result, and "/" changes nothing. A backslash counts as a
    // separator. Unset and empty both leave the path as it is.
    struct {
        const char *rootdir, *path, *expected;
    } cases[] = {
        {nullptr, "/etc/rcs.rc", "/etc/rcs.rc"}, {"/r", "/etc/rcs.rc", "/r/etc/rcs.rc"},
        {"/r/", "/etc/rcs.rc", "/r/etc/rcs.rc"}, {"c:\\", "\\etc\\rcs.rc", "c:\\etc\\rcs.rc"},
        {"/", "/etc/rcs.rc", "/etc/rcs.rc"},     {"/r", "etc/rcs.rc", "etc/rcs.rc"},
        {"", "/etc/rcs.rc", "/etc/rcs.rc"},
    };
    for (const auto &c : cases) {
        rcs_testing::scoped_env env({{"ROOTDIR", c.rootdir}});
        // Without this, each row after the first would be answered from the first row's copy of
        // ROOTDIR.
        root_path_reset();
        EXPECT_STREQ(root_path(c.path), c.expected) << (c.rootdir ? c.rootdir : "(unset)");
    }
    {
        rcs_testing::scoped_env env({{"ROOTDIR", "/first"}});
        root_path_reset();
        // This call takes the copy, so the change of the variable on the next line must no longer
        // matter.
        root_path("/x");
        setenv("ROOTDIR", "/second", 1);
        EXPECT_STREQ(root_path("/x"), "/first/x") << "the copy is taken once";
    }
    // Drops the "/first" copy so that it cannot leak into a later test.
    root_path_reset();
}

// Runs the start of a converter as from the command line, in the scratch directory, so that an
// rcs.rc written there is the local file found in the current directory.
class StartupTest : public ConfigTest {
protected:
    const option_list *start(std::vector<std::string> args)
    {
        // The pointers refer to the strings in args, which is a copy owned by this call. As for
        // main, the array ends with a null pointer that is not part of the count.
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        rcs_testing::scoped_cwd cwd(dir_.path());
        // Only v is declared as a flag without a value. This lets the scan go on to the O in
        // "-vO", while in "-FO" the rest of the word belongs to F.
        static constexpr option_letter letters[] = {{'v', option_kind::kFlag}};
        static const converter_face face = {"tolmach", kProgTolmach, "", "", letters, "", "", false, "", ""};
        return front_end_startup(face, int(args.size()), argv.data());
    }
};

TEST_F(StartupTest, LocalFileAndPreScan)
{
    dir_.write("rcs.rc", "tolmach=-v\nnowriteprotect\n");
    dir_.write("other.rc", "tolmach=-Fx\n");
    const option_list *opts = start({"tolmach", "s.a"});
    ASSERT_NE(opts, nullptr);
    EXPECT_EQ(opts->at(0).letter, 'v');
    EXPECT_EQ(config_value(kOptWriteprotect), 0);

    // With -O the local file is not read at all: its option list is gone and writeprotect is back
    // at its default of 1.
    opts = start({"tolmach", "-O", "s.a"});
    EXPECT_EQ(opts, nullptr);
    EXPECT_EQ(config_value(kOptWriteprotect), 1);

    opts = start({"tolmach", "-vO"});
    EXPECT_EQ(opts, nullptr) << "-O among flag letters";

    // The file named with -Y takes the place of rcs.rc and is not added to it, so the
    // nowriteprotect of rcs.rc has no effect.
    opts = start({"tolmach", "-Yother.rc"});
    ASSERT_NE(opts, nullptr);
    EXPECT_EQ(opts->at(0).letter, 'F');
    EXPECT_EQ(config_value(kOptWriteprotect), 1);

    opts = start({"tolmach", "-Yother.rc", "-O"});
    EXPECT_EQ(opts, nullptr) << "-O wins over -Y";

    // Arguments in which -O or -Y must not take effect. Each row then falls back to rcs.rc, whose
    // list begins with v. A file name for -Y has to be attached, so "-Y x" names none.
    struct {
        std::vector<std::string> args;
        const char *first_letter;
    } not_seen[] = {
        {{"tolmach", "-FO"}, "v"}, // O is the value of F
        {{"tolmach", "s.a", "-O"}, "v"}, // after the first name
        {{"tolmach", "--", "-O"}, "v"}, // after --
        {{"tolmach", "-", "-O"}, "v"}, // a lone - is a name, and the names begin there
        {{"tolmach", "-Y", "x"}, "v"}, // -Y without a name
        {{"tolmach", "-vY"}, "v"},
    };
    for (auto &c : not_seen) {
        opts = start(c.args);
        if (c.first_letter)
            EXPECT_NE(opts, nullptr) << c.args[1];
        else
            EXPECT_EQ(opts, nullptr) << c.args[1];
    }
}

TEST_F(StartupTest, MissingYFileIsFatalEvenWithO)
{
    // The call ends the process, so the check runs it in a child. The anchored pattern demands
    // exactly two lines, the error with the system's text and the closing "tolmach aborted".
    EXPECT_EXIT(start({"tolmach", "-O", "-Ynone.rc"}), testing::ExitedWithCode(1),
                "^tolmach: Could not open config. file specified with -Y: No such file or directory\n"
                "tolmach aborted\n$");
    // A -Y that follows a flag letter in the same word is recognised as well.
    EXPECT_EXIT(start({"tolmach", "-vYnone.rc"}), testing::ExitedWithCode(1), "specified with -Y");
}

TEST_F(StartupTest, SystemFileUnderRootdir)
{
    ASSERT_EQ(mkdir((dir_ / "etc").c_str(), 0755), 0);
    dir_.write("etc/rcs.rc", "strictlocks\nrcspath=/sys/%f\n");
    rcs_testing::scoped_env env({{"ROOTDIR", dir_.path().c_str()}});
    // The copy of ROOTDIR has to be dropped after the variable is set, or the system file would be
    // looked for under the old root.
    root_path_reset();
    // -O turns off only the local file, so the settings of the system file still apply.
    start({"tolmach", "-O"});
    EXPECT_EQ(config_value(kOptStrictlocks), 1);
    EXPECT_EQ(archive_path_list().at(0).dir_prefix, "/sys/");
    root_path_reset();
}

} // namespace

namespace {

// A local configuration file is obeyed only when it is a regular file that
// the running user or root owns and nobody else may write; a symbolic link
// only when the link's owner is the running user or owns the target.
TEST_F(ConfigTest, LocalFileMustBeTrusted)
{
    // Stands for a user other than the one running the test. Giving files to it needs root, which
    // the needs_root rows declare.
    constexpr uid_t kOther = 65534;
    const std::string own = dir_.write("own.rc", "nowriteprotect\n");
    // The mode is set explicitly because the umask would otherwise decide it, and a group-writable
    // result would be refused.
    ASSERT_EQ(chmod(own.c_str(), 0644), 0);
    struct test_case {
        const char *what;
        // Deferred so that a row's files are made only when the row runs, as a skipped row could
        // not change their owner.
        std::function<std::string()> make; // returns the file to load
        const char *why; // nullptr: read
        bool needs_root;
    };
    auto copy = [&](const char *leaf, mode_t mode, uid_t owner) {
        std::string name = dir_.write(leaf, "nowriteprotect\n");
        EXPECT_EQ(chmod(name.c_str(), mode), 0);
        if (owner != geteuid()) {
            EXPECT_EQ(lchown(name.c_str(), owner, owner), 0);
        }
        return name;
    };
    auto link = [&](const char *leaf, const std::string &target, uid_t owner) {
        std::string name = dir_ / leaf;
        EXPECT_EQ(symlink(target.c_str(), name.c_str()), 0);
        if (owner != geteuid()) {
            // lchown changes the link itself. chown would follow it and give away own.rc, which
            // other rows need to belong to the running user.
            EXPECT_EQ(lchown(name.c_str(), owner, owner), 0);
        }
        return name;
    };
    // A link is judged by its target's type as well, so one to /dev/zero is refused. In the last
    // row the link's owner also owns the target, so the link passes and the refusal names the
    // file's owner instead.
    const test_case cases[] = {
        {"own file", [&] { return own; }, nullptr, false},
        {"own link", [&] { return link("ownlink.rc", own, geteuid()); }, nullptr, false},
        {"group-writable", [&] { return copy("g.rc", 0664, geteuid()); }, "writable by others", false},
        {"world-writable", [&] { return copy("w.rc", 0646, geteuid()); }, "writable by others", false},
        {"FIFO",
         [&] {
             std::string name = dir_ / "fifo.rc";
             // Opening a FIFO for reading normally waits for a writer, so a loader without a check
             // for this would hang here instead of failing.
             EXPECT_EQ(mkfifo(name.c_str(), 0644), 0);
             return name;
         },
         "not a regular file", false},
        {"link to a device", [&] { return link("zero.rc", "/dev/zero", geteuid()); }, "not a regular file",
         false},
        {"foreign file", [&] { return copy("foreign.rc", 0644, kOther); }, "owned by another user", true},
        {"foreign link to own file", [&] { return link("planted.rc", own, kOther); },
         "symbolic link owned by another user than its target; not followed", true},
        {"foreign link to foreign file",
         [&] { return link("theirs.rc", copy("their.rc", 0644, kOther), kOther); }, "owned by another user",
         true},
    };
    for (const test_case &c : cases) {
        if (c.needs_root && geteuid() != 0) {
            std::printf("skipped \"%s\": making a file of another user needs root\n", c.what);
            continue;
        }
        std::string name = c.make();
        rcs_testing::captured_stream capture(diag_set_stream);
        config_load((dir_ / "none.rc").c_str(), name.c_str(), config_local::kNamed, kProgTolmach);
        std::string err = capture.take();
        // The file content is the probe: nowriteprotect gives 0 only if the file was applied,
        // while the default of 1 shows that nothing of a refused file got through.
        if (!c.why) {
            EXPECT_EQ(err, "") << c.what;
            EXPECT_EQ(config_value(kOptWriteprotect), 0) << c.what;
        } else {
            EXPECT_EQ(err, "tolmach warning: configuration file \"" + name + "\" not read: " + c.why + "\n")
                << c.what;
            EXPECT_EQ(config_value(kOptWriteprotect), 1) << c.what;
        }
    }
}

// The system file is trusted wherever ROOTDIR puts it, but it too is read
// only when it is a regular file.
TEST_F(ConfigTest, SystemFileIsTrustedButMustBeRegular)
{
    std::string sys = dir_.write("system.rc", "nowriteprotect\n");
    // This mode, and with root also the foreign owner set below, would each make a local file be
    // refused. The system file is read all the same.
    ASSERT_EQ(chmod(sys.c_str(), 0666), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(sys.c_str(), 65534, 65534), 0);
    }
    rcs_testing::captured_stream capture(diag_set_stream);
    config_load(sys.c_str(), (dir_ / "none.rc").c_str(), config_local::kNamed, kProgTolmach);
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(config_value(kOptWriteprotect), 0);

    std::string fifo = dir_ / "fifo.rc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    capture.take();
    config_load(fifo.c_str(), (dir_ / "none.rc").c_str(), config_local::kNamed, kProgTolmach);
    EXPECT_EQ(capture.take(),
              "tolmach warning: configuration file \"" + fifo + "\" not read: not a regular file\n");
}

} // namespace
