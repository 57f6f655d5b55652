// Thread messages the account pages post to the UI thread when the owner's
// identity changed; the settings page and the message page refresh their
// lines on them. wParam and lParam are 0.
#ifndef WUZO_PAGE_KIT_ACCOUNT_MESSAGES_H_
#define WUZO_PAGE_KIT_ACCOUNT_MESSAGES_H_

#include "platform/win_types.h"

namespace page_kit {

// The owner's card was saved with a new name.
inline constexpr UINT kMsgMyCardSaved = 0x807B;
// The profile was completed: the user is a registered user now.
inline constexpr UINT kMsgProfileCompleted = 0x807F;

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_ACCOUNT_MESSAGES_H_
