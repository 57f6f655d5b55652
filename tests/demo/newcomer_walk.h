// The newcomer's walk through the demo: the program's own entry runs with a
// driver (demo_driver.h) that does what a newcomer does on the screen: log
// in as the demo account on the login page, synchronise the contacts on the
// sync page, see the contacts in the chooser of a new conversation, find
// 小明's hello on the message list, open his conversation,
// type a message and see his answer. Or the guest's walk: try the program
// as a guest, register with a mobile number from a settings command, log in
// with the password the SMS brings and complete the profile. Each screen is
// saved on the way as "<name>-WxH.png".
#ifndef WUZO_TESTS_DEMO_NEWCOMER_WALK_H_
#define WUZO_TESTS_DEMO_NEWCOMER_WALK_H_

#include <string>
#include <vector>

namespace demo {

enum class WalkKind { kDemoAccount, kGuest };

// The names of the screens each walk saves, in order.
const std::vector<std::string>& NewcomerWalkScreens();
const std::vector<std::string>& GuestWalkScreens();

// Runs the program in this process (a program folder made ready for the
// demo, logged out; for the guest's walk, the phone the demo service sends
// its SMS to) with the walk, saving the screens into `out`. Ends the
// process: 0 when the walk got through, 3 when a step failed (named on
// standard error, with the screen as it was saved as "stuck"), 4 when the
// program ended first.
int RunNewcomerWalk(const std::string& out, WalkKind kind = WalkKind::kDemoAccount);

}  // namespace demo

#endif  // WUZO_TESTS_DEMO_NEWCOMER_WALK_H_
