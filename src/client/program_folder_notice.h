// What a process of the program tells its user when it cannot start for
// want of a writable program folder: the folder holds the locks that keep
// one user interface and one contact synchronisation running, its
// databases and its log, so a start there that cannot make its lock ends
// at once and says why on the standard error (a phone's user would never
// see the log, which cannot be written either).
#ifndef WUZO_CLIENT_PROGRAM_FOLDER_NOTICE_H_
#define WUZO_CLIENT_PROGRAM_FOLDER_NOTICE_H_

// Writes one line naming the program folder that cannot be written, and
// what the user can do about it, to the standard error.
void TellProgramFolderNotWritable();

#endif  // WUZO_CLIENT_PROGRAM_FOLDER_NOTICE_H_
