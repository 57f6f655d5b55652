// Brings the contact table in line with the phone's own contact store, the
// master for what the phone can hold: every phone contact is added to or
// updated in the table, and every live contact no longer on the phone is
// marked deleted (so that a later remote synchronisation deletes it on the
// service too). The one write to the phone is the rewrite a remote
// synchronisation left undone for an edit of the user's that the user has
// since undone: the item takes its row's copy. All changes of one run are
// made in one transaction; a failing read rolls them back.
//
// A phone-side change replaces only what the phone holds of the contact
// (names, organisation, note, birthday, ring tone, the values of the items
// the phone has slots for, and its picture); the columns and items only
// the service knows, the labels and protocols the phone cannot show, the
// star, and an avatar the phone has no picture for stay.
//
// The watching window (null: none) receives kMsgLocalSyncStarted, the
// progress, one kMsgContactAdded/Updated/Deleted per changed contact and
// last kMsgLocalSyncFinished, all posted.
#ifndef WUZO_CONTACT_LOCAL_SYNC_H_
#define WUZO_CONTACT_LOCAL_SYNC_H_

#include "platform/win_types.h"

namespace contact {

// Runs one synchronisation on the calling thread. The login service's
// local-synchronisation busy bit is cleared before kMsgLocalSyncFinished,
// which is the last thing the run does.
void LocalSyncMain(HWND window);

// Sets the busy bit and starts LocalSyncMain on a detached thread for the
// current top-level window. False (the bit cleared again) when no thread
// could be made.
bool StartLocalSyncThread();

// The "local_sync" process: `argv` is "local_sync" then the window's
// handle in decimal. Does nothing while another synchronisation process
// holds the lock or when the program folder cannot hold it (said on the
// standard error), and runs nothing without the handle. Returns 0.
int LocalSyncProcessMain(int argc, const char16_t* const* argv);

}  // namespace contact

#endif  // WUZO_CONTACT_LOCAL_SYNC_H_
