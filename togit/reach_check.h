// The last step of rcsconv-git's check: every revision a history expects
// in git against what git's branches hold.  Records are "AUTHOR\1TIME\1KEY",
// KEY being "BLOB BRANCH PATH": the blob of a revision's text, the branch
// it must be on and its file's path, with the revision's author and
// instant, or the author and instant of the commit that wrote the blob;
// or KEY "* BRANCH" for each commit of the branch.
#ifndef TOGIT_REACH_CHECK_H
#define TOGIT_REACH_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

struct reach_fault {
    bool missing; // no commit on the branch wrote the blob at the path; else none by the author near the time
    std::string key;
};

// The expected records that no reached record matches: the same key, and
// the same author and a time at most window seconds away (cvs-fast-export
// gives a commit of several files one time within its window), either of
// the commit that wrote the blob or, for a revision whose text is its
// predecessor's (a commit that wrote nothing), of a commit of the branch.
std::vector<reach_fault> check_reached(const std::vector<std::string> &expected,
                                       const std::vector<std::string> &reached, std::int64_t window);

#endif
