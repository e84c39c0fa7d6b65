// Checking a difference program's edit script while it is read.
#include "pvcs/pvcs_script_check.h"

#include "format/edits.h"

script_check::script_check(bool binary, int64_t base_units, int64_t rev_units, int64_t rev_bytes)
    : binary_(binary), base_units_(base_units), rev_units_(rev_units), rev_bytes_(rev_bytes)
{
}

bool script_check::refuse(const char *why)
{
    // The refused state is final: feed() and finish() then return false without coming here again,
    // so the first fault is the one kept.
    state_ = state::kRefused;
    fault_ = why;
    return false;
}

bool script_check::command_done()
{
    rcs_edit edit;
    if (!rcs_parse_edit(command_, edit))
        return refuse("a line that is no edit command");
    const char op = edit.op;
    const int64_t n = edit.n, k = edit.k;
    // An empty buffer is how finish() tells a complete command from one cut short.
    command_.clear();
    if (k < 1)
        return refuse("an edit command for nothing");
    if (op == 'd') {
        if (n - 1 < consumed_)
            return refuse("edit commands out of order");
        // Compares with what is left of the base instead of adding, which could overflow. With 10
        // units, "d9 3" asks for 3 where 2 remain.
        if (k > base_units_ - (n - 1))
            return refuse("a deletion past the end of the base");
        consumed_ = n - 1 + k;
        deleted_ += k;
        return true;
    }
    // Equality is allowed: after "d3 2" four units are consumed, and "a4 1" then completes a
    // replacement.
    if (n < consumed_)
        return refuse("edit commands out of order");
    if (n > base_units_)
        return refuse("an addition past the end of the base");
    if (k > rev_units_ - added_)
        return refuse("more added than the revision holds");
    consumed_ = n;
    pending_ = k;
    state_ = binary_ ? state::kAddedBytes : state::kAddedLine;
    return true;
}

bool script_check::feed(unsigned char c)
{
    switch (state_) {
    case state::kCommand:
        if (c == '\n')
            return command_done();
        if (command_.size() >= kRcsEditLineMax)
            return refuse("a line that is no edit command");
        command_ += static_cast<char>(c);
        return true;
    case state::kAddedLine:
        // Bounds the bytes as well, since a line that never ends would not raise the unit count.
        if (++added_bytes_ > rev_bytes_)
            return refuse("more added than the revision holds");
        line_open_ = c != '\n';
        if (!line_open_) {
            ++added_;
            if (--pending_ == 0)
                state_ = state::kCommand;
        }
        return true;
    case state::kAddedBytes:
        ++added_;
        // For "a0 2" with "xy" the last byte is no line feed, so one more is awaited that is not
        // counted.
        if (--pending_ == 0)
            state_ = c == '\n' ? state::kCommand : state::kFinalFeed;
        return true;
    case state::kFinalFeed:
        if (c != '\n')
            return refuse("added bytes without their closing line feed");
        state_ = state::kCommand;
        return true;
    case state::kRefused:
        return false;
    }
    return false;
}

bool script_check::finish()
{
    if (state_ == state::kRefused)
        return false;
    // Only the last line awaited may stay open; with two pending the script counts as cut short.
    if (state_ == state::kAddedLine && pending_ == 1 && line_open_) {
        // The revision's last line without its line feed.
        ++added_;
        pending_ = 0;
        state_ = state::kCommand;
    }
    if (state_ != state::kCommand || !command_.empty())
        return refuse("a script cut short");
    // For example 3 units less 1 deleted plus 2 added must give 4.
    if (base_units_ - deleted_ + added_ != rev_units_)
        return refuse("counts that do not give the revision");
    return true;
}
