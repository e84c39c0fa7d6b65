// Checking the edit script that a difference program wrote, byte by byte
// as it is copied into the deltatext.  A script is trusted only as far as
// it can be a script between the two texts it was asked for:
//
//   - every line outside added text is a command "aN K" or "dN K" (decimal,
//     K at least 1), and commands come in base order: with C the base units
//     consumed so far, "aN" needs N >= C (C becomes N) and "dN K" needs
//     N - 1 >= C (C becomes N - 1 + K), both inside the base;
//   - "aN K" is followed by K added units: lines of the text (the last one
//     may lack its line feed at the very end), or bytes of a binary text,
//     after which one extra line feed follows when the last byte is no line
//     feed;
//   - the base less what is deleted plus what is added is the revision,
//     counted in units and, for added text, never more bytes than the
//     revision holds.
//
// Units are lines for the text program and bytes for the binary one.  The
// check stops at the first byte that breaks a rule, so a flood of output is
// never read to its end.
#ifndef PVCS_PVCS_SCRIPT_CHECK_H
#define PVCS_PVCS_SCRIPT_CHECK_H

#include <cstdint>
#include <string>

class script_check {
public:
    // The sizes of the two texts: units (lines, or bytes when binary) of the
    // base and of the revision, and the revision's bytes.
    script_check(bool binary, int64_t base_units, int64_t rev_units, int64_t rev_bytes);

    // Takes the next byte of the script; false once the script is wrong.
    bool feed(unsigned char c);
    // At the end of the script: false when it stops inside a command or an
    // addition, or its counts do not give the revision.
    bool finish();
    // Why the script was refused.
    const std::string &fault() const { return fault_; }

private:
    enum class state { kCommand, kAddedLine, kAddedBytes, kFinalFeed, kRefused };

    bool refuse(const char *why);
    bool command_done();

    bool binary_;
    int64_t base_units_, rev_units_, rev_bytes_;
    state state_ = state::kCommand;
    std::string command_; // the command line being read
    int64_t consumed_ = 0; // base units consumed (copied or deleted)
    int64_t deleted_ = 0; // base units deleted
    int64_t added_ = 0; // units added so far
    int64_t added_bytes_ = 0; // bytes of added text so far
    int64_t pending_ = 0; // units of the current addition still to come
    bool line_open_ = false; // an added line has begun but not ended
    std::string fault_;
};

#endif
