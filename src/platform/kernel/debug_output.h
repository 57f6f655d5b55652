// The platform's debug output and debug-break trap.
//
// Debug output goes to a sink that tests (or a developer) can install; by
// default it goes nowhere, as on a phone with no debugger attached.
#ifndef WUZO_PLATFORM_DEBUG_OUTPUT_H_
#define WUZO_PLATFORM_DEBUG_OUTPUT_H_

#include <functional>
#include <string>

#include "platform/win_types.h"

namespace platform {

using DebugOutputSink = std::function<void(const std::u16string& text)>;

// Installs `sink` (empty for none) and returns the one it replaces. The sink
// may be called on any thread, concurrently.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

}  // namespace platform

// Hands `text` to the debug-output sink.
void OutputDebugStringW(LPCWSTR text);

// Raises SIGTRAP: the process stops unless a debugger takes the trap, in
// which case execution continues after the call.
void DebugBreak();

#endif  // WUZO_PLATFORM_DEBUG_OUTPUT_H_
