// Messages a contact synchronisation posts or sends to the window that
// watches it (WM_APP + n).
#ifndef WUZO_CONTACT_SYNC_MESSAGES_H_
#define WUZO_CONTACT_SYNC_MESSAGES_H_

#include "platform/win_types.h"

namespace contact {

// wParam the stage (6: full-size avatars), lParam the percent done.
const UINT kMsgSyncProgress = 0x8064;
// wParam 0, lParam the result code (0 success).
const UINT kMsgSyncFinished = 0x8065;

// Result code of a run whose avatar download could not proceed.
const int kSyncErrorAvatarDownload = 7;

}  // namespace contact

#endif  // WUZO_CONTACT_SYNC_MESSAGES_H_
