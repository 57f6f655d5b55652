// The system browser: opens a web address for the about and settings
// pages. On the phone that is the platform's browser; here it is the
// program named by $WUZO_BROWSER, else xdg-open when it is installed. With
// neither (or $WUZO_BROWSER set empty) the request is appended to
// device/browser/requests, one address a line, for whoever looks.
//
// Safe on any thread. The address goes to the browser as its one argument;
// no shell sees it.
#ifndef WUZO_SHELL_BROWSER_H_
#define WUZO_SHELL_BROWSER_H_

#include <string>

namespace shell {

// Starts the browser with `url`. False, after logging "create ie process
// fail", when the browser program could not be started or the request
// could not be written.
bool StartBrowser(const std::u16string& url);

}  // namespace shell

#endif  // WUZO_SHELL_BROWSER_H_
