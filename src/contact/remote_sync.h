// One two-way synchronisation of the contact table with the service,
// reported to a window: kMsgSyncProgress per stage (sent), the counters as
// a WM_COPYDATA block of 32 bytes (sent, on success only), each contact
// change (posted, by a ContactChangeNotifier) and last kMsgSyncFinished
// with the result code (posted). A null window is sent and posted nothing.
//
// It runs on a detached thread of the user-interface process, reporting to
// the current top-level window, or as the "sync" process, which holds the
// lock "wuzo_sync" for its whole life so that no second synchronisation
// process (remote or local) runs beside it.
#ifndef WUZO_CONTACT_REMOTE_SYNC_H_
#define WUZO_CONTACT_REMOTE_SYNC_H_

#include <string>

#include "platform/win_types.h"

namespace contact {

// Runs one synchronisation on the calling thread. kSyncOk;
// kSyncErrorContacts when the contact steps failed (what they finished
// stays); kSyncErrorAvatarUpload when they all ran but a picture set on
// the phone did not go up (it goes again next run; debug.log names its
// contact); else kSyncErrorContacts when they all ran but a contact's
// change made here is still to go up (the service refused it or left it
// unanswered; it goes again next run), which the window tells from a
// failed run by the counters it was sent. Does not post kMsgSyncFinished.
int RemoteSyncMain(HWND window);

// Starts RemoteSyncMain on a detached thread for the current top-level
// window, which then receives kMsgSyncFinished. False when no thread could
// be made.
bool StartRemoteSyncThread();

// The "sync" process: `argv` is "sync" then the window's handle in
// decimal. Without the handle it returns at once. kMsgSyncFinished reaches
// the window also when the run was refused: kSyncBusy while another
// synchronisation process runs, kSyncErrorContacts when the program folder
// cannot hold the lock (said on the standard error). Always 0: the result
// travels only in that message.
int RemoteSyncProcessMain(int argc, const char16_t* const* argv);

// The text a page shows for a result code; "未知错误" for a code without
// one, 0 included.
std::u16string GetSyncErrorMessage(int code);

}  // namespace contact

#endif  // WUZO_CONTACT_REMOTE_SYNC_H_
