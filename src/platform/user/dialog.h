// Modal dialogs made from dialog templates: the platform's modal loop, and
// the hook through which that loop hands on messages that have no window.
//
// A dialog is a window of the platform's dialog class. Its procedure sees
// every message from WM_INITDIALOG on (WM_CREATE and the messages of the
// window's creation go to the class alone); when it answers 0 the message
// gets the default window processing. Everything here runs on the thread
// that runs the dialog, except EndDialog, which any thread may call.
#ifndef WUZO_PLATFORM_DIALOG_H_
#define WUZO_PLATFORM_DIALOG_H_

#include "platform/user/builtin_resource_dialog.h"
#include "platform/user/win_msg.h"
#include "platform/win_types.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Runs a modal dialog made from `dialog_template` (the classic form, with no
// controls; see builtin_resource_dialog.h), with `owner`'s top-level window
// as its owner:
// 1. the window is created hidden, its size in dialog units turned into
//    pixels with the base units of the template's font, its position
//    counted from the owner's top-left corner;
// 2. `proc` gets WM_INITDIALOG(0, `param`); a non-zero answer gives the
//    dialog the focus;
// 3. unless EndDialog was already called, the owner is disabled, the dialog
//    shown and activated, and the calling thread's messages are dispatched
//    (messages without a window go to the thread-message hook) until
//    EndDialog is called or the dialog window is gone;
// 4. the owner is enabled again (if it was enabled before), the dialog
//    destroyed, and EndDialog's result returned.
// Returns -1 when the template cannot be read (last error
// ERROR_INVALID_PARAMETER), when the window is destroyed without EndDialog,
// and when WM_QUIT arrives (it is posted again for the enclosing loop).
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner,
                                DLGPROC proc, LPARAM param);

// As DialogBoxIndirectParamW with the RT_DIALOG resource `template_name` of
// `instance`; -1 when there is no such resource (FindResourceW's last
// error).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC proc,
                        LPARAM param);

// Ends the modal loop of dialog `dialog` with `result` (the loop returns it
// after its current message). FALSE (ERROR_INVALID_WINDOW_HANDLE) when
// `dialog` is not a running modal dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

namespace platform {

// Receives the messages without a window (thread messages) that a modal loop
// of this layer takes from the calling thread's queue; without a hook they
// are dropped, as DispatchMessageW would drop them.
typedef void (*ThreadMessageHook)(const MSG& msg, void* context);

// Sets the calling thread's hook (null: none). Returns the previous one and
// stores its context in `*previous_context` when given.
ThreadMessageHook SetThreadMessageHook(ThreadMessageHook hook, void* context,
                                       void** previous_context = nullptr);

}  // namespace platform

#endif  // WUZO_PLATFORM_DIALOG_H_
