// The platform stand-in as one include: what wuzo's code includes where the
// phone's code included the platform headers. Each area is its own header.
#ifndef WUZO_PLATFORM_WINDOWS_H_
#define WUZO_PLATFORM_WINDOWS_H_

#include "platform/win_types.h"
#include "platform/last_error.h"
#include "platform/kernel_object.h"
#include "platform/program_folder.h"
#include "platform/code_page.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/module.h"
#include "platform/command_line_source.h"
#include "platform/debug_output.h"
#include "platform/format_message.h"
#include "platform/message_box_headless.h"
#include "platform/wait.h"
#include "platform/event.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/tls.h"
#include "platform/interlocked.h"
#include "platform/critical_section.h"
#include "platform/process.h"
#include "platform/file_system.h"
#include "platform/file_find.h"
#include "platform/shell_file_operation.h"
#include "platform/win_msg.h"
#include "platform/window.h"
#include "platform/message.h"
#include "platform/input.h"

#endif  // WUZO_PLATFORM_WINDOWS_H_
