// The newcomer's walk through the demo: the program's own entry runs with a
// driver (demo_driver.h) that does what a newcomer does on the screen: log
// in as the demo account on the login page, synchronise the contacts on the
// sync page, see the contacts in the chooser of a new conversation, find
// 小明's hello on the message list, open his conversation,
// type a message and see his answer. Or the guest's walk: try the program
// as a guest, register with a mobile number from a settings command, log in
// with the password the SMS brings and complete the profile; or that walk
// over two runs, the first ended once the SMS came, the next one finishing
// it. Each screen is saved on the way as "<name>-WxH.png".
#ifndef WUZO_TESTS_DEMO_NEWCOMER_WALK_H_
#define WUZO_TESTS_DEMO_NEWCOMER_WALK_H_

#include <string>
#include <vector>

namespace demo {

enum class WalkKind {
  kDemoAccount,
  kGuest,
  // The guest's walk up to the login page the registration opens, with the
  // SMS password in the phone's inbox; the run ends there.
  kGuestUntilSms,
  // The next run on that phone: the guest, still logged in, registers the
  // same number again and logs in with the password that the SMS of the
  // run before brought (the newest in the inbox when this run starts).
  kGuestNextDay,
};

// The names of the screens the walk of `kind` saves, in order.
std::vector<std::string> WalkScreens(WalkKind kind);

// Runs the program in this process (a program folder made ready for the
// demo, logged out but for the next day's walk; for the guest's walks, the
// phone the demo service sends its SMS to) with the walk, saving the
// screens into `out`. Ends the process: 0 when the walk got through, 3 when a step failed (named on
// standard error, with the screen as it was saved as "stuck"), 4 when the
// program ended first.
int RunNewcomerWalk(const std::string& out, WalkKind kind = WalkKind::kDemoAccount);

}  // namespace demo

#endif  // WUZO_TESTS_DEMO_NEWCOMER_WALK_H_
