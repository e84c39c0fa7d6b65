// Passwords of encrypted archives: attaching one to an archive handle
// makes the handle's key record and checks it at once by deciphering the
// admin section; detaching frees the record.  The password itself is
// overwritten with NUL bytes by the attach, whatever its outcome, and is
// never kept, shown or logged.
#ifndef ARCHIVE_CIPHER_PASSWORD_H
#define ARCHIVE_CIPHER_PASSWORD_H

// Attaches password to the archive of handle.  For an encrypted archive
// the admin section is deciphered and parsed: when it does not parse the
// key record is dropped again and the status is 21 "Incorrect password".
// Returns 0; 8 for a caller that is not registered; 7 for an invalid
// handle; 56 for a missing or empty password (an empty one has no salt characters to hash
// with, so it is refused rather than hashed with an undefined salt); 201
// when memory runs out; 21; or 22, 211, 212 when the archive cannot be
// read.  On any status but 0 the handle has no password.
int vc_attach_password(int handle, char *password);

// Frees the handle's key record; reading the text of an encrypted archive
// gives 21 again afterwards.  Returns 0, 8, or 7.
int vc_detach_password(int handle);

#endif
