// Comment leaders of new archives, chosen by the working file's suffix.
#ifndef COMMON_LEADER_H
#define COMMON_LEADER_H

// Chooses the comment leader for a working file from its suffix.
const char *comment_leader(const char *work_name);

#endif
