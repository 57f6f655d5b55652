// The installer hook's four entry points, as the package installer calls
// them around installing and removing the program, and their result codes.
// The installer loads the hook as a shared library and looks the entry
// points up by name; these types are what it casts them to.
//
// Paths are platform paths (backslashes). The hook is called from one thread
// at a time.
#ifndef WUZO_INSTALLHOOK_INSTALL_HOOK_H_
#define WUZO_INSTALLHOOK_INSTALL_HOOK_H_

#include "platform/win_types.h"

enum InstallInitResult { kInstallInitContinue = 0 };
enum InstallExitResult { kInstallExitDone = 0, kInstallExitUninstall = 1 };
enum UninstallInitResult { kUninstallInitContinue = 0, kUninstallInitCancel = 1 };
enum UninstallExitResult { kUninstallExitDone = 0 };

extern "C" {

// Before the program's files are installed. Always continues.
typedef int (*InstallInitFunction)(HWND parent, BOOL first_call, BOOL previously_installed,
                                   LPCWSTR install_dir);
// After the files were installed: runs the program's "install" mode, which
// must end with 0 within a minute, then starts the companion service.
// kInstallExitUninstall makes the installer remove the installation again.
typedef int (*InstallExitFunction)(HWND parent, LPCWSTR install_dir, WORD failed_dirs,
                                   WORD failed_files, WORD failed_reg_keys,
                                   WORD failed_reg_values, WORD failed_shortcuts);
// Before the files are removed: closes the companion service and deletes what
// the program made at run time in `install_dir`. kUninstallInitCancel when
// the service did not end in time; the installer then keeps the program.
typedef int (*UninstallInitFunction)(HWND parent, LPCWSTR install_dir);
// After the files were removed. Always done.
typedef int (*UninstallExitFunction)(HWND parent);

}  // extern "C"

#endif  // WUZO_INSTALLHOOK_INSTALL_HOOK_H_
