// The newcomer's walk through the demo: the program's own entry runs with a
// driver (demo_driver.h) that does what a newcomer does on the screen: log
// in as the demo account on the login page, synchronise the contacts on the
// sync page, see the contacts in the chooser of a new conversation, find
// 小明's hello on the message list, open his conversation,
// type a message and see his answer. Each screen is saved on the way as
// "<name>-WxH.png".
#ifndef WUZO_TESTS_DEMO_NEWCOMER_WALK_H_
#define WUZO_TESTS_DEMO_NEWCOMER_WALK_H_

#include <string>
#include <vector>

namespace demo {

// The names of the screens the walk saves, in order.
const std::vector<std::string>& NewcomerWalkScreens();

// Runs the program in this process (a program folder made ready for the
// demo, logged out) with the walk, saving the screens into `out`. Ends the
// process: 0 when the walk got through, 3 when a step failed (named on
// standard error, with the screen as it was saved as "stuck"), 4 when the
// program ended first.
int RunNewcomerWalk(const std::string& out);

}  // namespace demo

#endif  // WUZO_TESTS_DEMO_NEWCOMER_WALK_H_
