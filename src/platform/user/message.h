// Message queues: one per thread, made on first use. Posting, sending
// (blocking across threads and processes), peeking and getting, dispatch,
// translation, quit, timers, the queue status and the message-aware wait.
//
// Retrieval order: sent messages (dispatched inside PeekMessageW/GetMessageW,
// which may then return no message), posted messages, input, WM_PAINT,
// WM_TIMER, and WM_QUIT once PostQuitMessage was called and nothing else is
// pending. WM_PAINT and WM_TIMER are made on demand. A thread blocked in a
// cross-thread SendMessageW serves the messages sent to it while it waits.
#ifndef WUZO_PLATFORM_MESSAGE_H_
#define WUZO_PLATFORM_MESSAGE_H_

#include "platform/kernel/wait.h"
#include "platform/user/win_msg.h"
#include "platform/win_types.h"

typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
// Same thread: calls the window procedure. Other thread: blocks until the
// owner ran it. Other process of the program folder: over that process's
// socket; WM_COPYDATA's block is copied, other pointers are not.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
// Returns FALSE for WM_QUIT, -1 when `hwnd` names no window.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
void PostQuitMessage(int exit_code);
// High word: the kinds of input present; low word: kinds arrived since the
// last call. Only bits of `flags` are reported.
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
DWORD GetMessageTime();

// Timers are keyed by (hwnd, id); setting one again replaces it and restarts
// its period. Periods below USER_TIMER_MINIMUM are raised to it. With no
// window the id is chosen and returned.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Waits for one of `count` handles or for queue input matching `wake_mask`.
// Returns WAIT_OBJECT_0 + i for a handle, WAIT_OBJECT_0 + count for input,
// WAIT_TIMEOUT, or WAIT_FAILED (last error set). At most
// MAXIMUM_WAIT_OBJECTS - 1 handles.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms,
                                  DWORD wake_mask, DWORD flags);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms,
                                DWORD wake_mask);

#endif  // WUZO_PLATFORM_MESSAGE_H_
