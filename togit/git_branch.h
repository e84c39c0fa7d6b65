// Where cvs-fast-export puts an archive's revisions and labels in git.
#ifndef TOGIT_GIT_BRANCH_H
#define TOGIT_GIT_BRANCH_H

#include <string>
#include <utility>
#include <vector>

using symbol_list = std::vector<std::pair<std::string, std::string>>; // (name, number)

// The git branch of a revision: master for the trunk, else the branch that
// the archive's symbol of its branch names; a vendor branch (1.1.N, N
// odd, whose symbol holds the plain number) is import-NUMBER whatever its
// symbol.  Empty when no symbol names the branch.
std::string git_branch_of(const symbol_list &symbols, const std::string &revision);

// The labels among the symbols: those that name a revision, not a branch.
symbol_list labels_of(const symbol_list &symbols);

#endif
