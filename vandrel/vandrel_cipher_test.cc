// Old-form encrypted archives converted by the real vandrel open through
// the archive library's handles with the password, as the marked form does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "archive/testing/cipher_archive.h"
#include "testing/run.h"

namespace {

using namespace rcs_testing::cipher_fixture;

// Old form (ciphertext alone, plain or LZW-compressed) converted in place
// by vandrel; the converted plain file is gzip-compressed as a third form.
TEST_F(CipherArchive, OldFormConvertedByVandrelOpensWithThePassword)
{
    ASSERT_EQ(access(VANDREL_PATH, X_OK), 0) << "vandrel is not built at " << VANDREL_PATH;

    byte_vector old_form = encipher(ci_archive(), kPassword);
    fs::path plain = put("old.txt", old_form);
    fs::path lzw = put("oldz.txt", through(old_form, {"compress", "-f", "-c"}));

    int handle = 0;
    ASSERT_EQ(open(plain, &handle), kVcNotVcFile);
    ASSERT_EQ(rcs_testing::run_program({VANDREL_PATH, plain, lzw}).status, 0);
    EXPECT_EQ(read_file(plain), concat(kMarkerBytes, old_form));
    expect_password_rules(plain);
    expect_password_rules(lzw);

    expect_password_rules(put("oldgz.txt", through(read_file(plain), {"gzip", "-n", "-c"})));
}

} // namespace
