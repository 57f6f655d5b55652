#include "shell/login_gate_pages.h"

#include "base/message_loop.h"
#include "base/task.h"
#include "views/view.h"

namespace shell {

namespace {

class QuitRunTask : public base::Task {
 public:
  void Run() override { base::MessageLoop::current()->Quit(); }
};

// A page whose work is not here yet: when shown, it ends the nested run
// that shows it.
class EndAtOncePage : public views::View {
 public:
  void ViewHierarchyChanged(bool is_add, views::View* /*parent*/, views::View* child) override {
    if (is_add && child == this && !quit_posted_) {
      quit_posted_ = true;
      base::MessageLoop::current()->PostTask(FROM_HERE, new QuitRunTask);
    }
  }

 private:
  bool quit_posted_ = false;
};

LoginGatePages DefaultPages() {
  LoginGatePages pages;
  pages.create_login_page = [] { return new EndAtOncePage; };
  pages.create_complete_profile_page = [] { return new EndAtOncePage; };
  pages.create_sync_page = [] { return new views::View; };
  pages.create_message_page = [] { return new views::View; };
  pages.start_local_sync_once = [](views::View*) {};
  pages.load_conversations = [](views::View*) {};
  return pages;
}

}  // namespace

LoginGatePages& CurrentLoginGatePages() {
  static LoginGatePages* pages = new LoginGatePages(DefaultPages());
  return *pages;
}

}  // namespace shell
