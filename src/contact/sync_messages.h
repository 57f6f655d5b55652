// Messages a contact synchronisation posts or sends to the window that
// watches it (WM_APP + n), and the result codes of a remote run.
#ifndef WUZO_CONTACT_SYNC_MESSAGES_H_
#define WUZO_CONTACT_SYNC_MESSAGES_H_

#include "platform/win_types.h"

namespace contact {

// Remote synchronisation. wParam the stage (1 avatars up, 2 contacts up,
// 3 contacts down, 5 avatars down, 6 full-size avatars), lParam the percent
// done.
const UINT kMsgSyncProgress = 0x8064;
// wParam 0, lParam the result code (0 success). The last message of a run.
const UINT kMsgSyncFinished = 0x8065;

// Local synchronisation. Started and progress (wParam the percent) come
// first; finished carries wParam 0 with lParam the number of contacts
// added, updated and deleted, or wParam 1 (failure) with lParam 0.
const UINT kMsgLocalSyncStarted = 0x8067;
const UINT kMsgLocalSyncProgress = 0x8068;
const UINT kMsgLocalSyncFinished = 0x8069;

// One per contact a synchronisation changed; wParam the low 32 bits of its
// contact_id.
const UINT kMsgContactAdded = 0x8078;
const UINT kMsgContactUpdated = 0x8079;
const UINT kMsgContactDeleted = 0x807A;

// Result codes of a remote run (GetSyncErrorMessage gives their texts).
const int kSyncOk = 0;
// Another synchronisation process holds the lock.
const int kSyncBusy = 1;
const int kSyncComFailed = 2;
const int kSyncErrorAvatarUpload = 3;
const int kSyncErrorGroups = 4;
const int kSyncErrorContacts = 5;
const int kSyncErrorGroupContacts = 6;
// The avatar download could not proceed.
const int kSyncErrorAvatarDownload = 7;

}  // namespace contact

#endif  // WUZO_CONTACT_SYNC_MESSAGES_H_
