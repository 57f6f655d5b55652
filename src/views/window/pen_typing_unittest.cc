// A person with only the pen: taps a text field of a full-screen window, then
// the keys of the soft keyboard that comes up, and sees the text in the
// field; on a small and a large screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/test_tasks.h"
#include "platform/display/screen.h"
#include "platform/shell/shell.h"
#include "platform/shell/sip_test_util.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "testing/child_process.h"
#include "views/background.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"
#include "views/window/non_client_view.h"
#include "views/window/window_delegate.h"
#include "views/window/window_win.h"

namespace views {
namespace {

class ChangeCounter : public TextfieldController {
 public:
  void ContentsChanged(Textfield* /*sender*/, const std::u16string& /*text*/) override {
    ++changes;
  }
  int changes = 0;
};

class ContentsDelegate : public WindowDelegate {
 public:
  explicit ContentsDelegate(View* contents) : contents_(contents) {}
  View* GetContentsView() override { return contents_; }

 private:
  View* contents_;
};

// Shows a full-screen window with a labelled text field, taps the field and
// types "Li 86@wuzo" on the keyboard, then saves the screen to argv[1]. Exit
// codes tell which step failed.
WUZO_CHILD_MAIN(pen_typing_screen) {
  if (argc != 2) return 10;
  EnsureResourceBundleForTesting();
  base::MessageLoopForUI loop;
  auto run = [&loop] {
    platform::RunUntilIdle();
    loop.PostTask(FROM_HERE, new base::QuitTask);
    loop.Run();
  };
  const int width = platform::ScreenWidth();
  auto* contents = new View;
  contents->SetBackground(Background::CreateSolidBackground(0xFFF2F3F4));
  auto* label = new Label(u"姓名 Name");
  label->SetBounds(10, 10, width - 20, 30);
  contents->AddChildView(label);
  auto* field = new Textfield;
  ChangeCounter counter;
  field->SetController(&counter);
  field->SetBounds(10, 50, width - 20, 40);
  contents->AddChildView(field);
  ContentsDelegate delegate(contents);
  auto* window = new WindowWin(&delegate);
  window->GetNonClientView()->SetClientView(window->CreateFrameViewForWindow());
  window->Init(nullptr, gfx::Rect());
  window->SetFullscreen(true);
  window->Show();
  field->Layout();
  run();

  gfx::Point centre(field->width() / 2, field->height() / 2);
  View::ConvertPointToScreen(field, &centre);
  platform::InjectPen(platform::PenAction::kDown, POINT{centre.x(), centre.y()});
  platform::InjectPen(platform::PenAction::kUp, POINT{centre.x(), centre.y()});
  run();
  if (!platform::shell::State().sip_up) return 11;

  platform::shell::SipTapper keys;
  if (!keys.Tap(platform::shell::SipTapper::kShift)) return 12;
  if (!keys.TapAll(u"Li \x01" u"86@\x01" u"wuzo")) return 13;
  run();
  if (field->text() != u"Li 86@wuzo") return 14;
  if (counter.changes != 10) return 15;
  const bool saved = platform::SaveScreenPng(argv[1]);
  window->CloseNow();
  run();
  return saved ? 0 : 16;
}

TEST(PenTypingTest, KeyboardTapsTypeIntoAFocusedTextFieldOnEveryScreenSize) {
  const char* dir = std::getenv("TMPDIR");
  const std::string base =
      std::string(dir ? dir : "/tmp") + "/wuzo_pen_typing_" + std::to_string(getpid());
  for (const char* screen : {"240x320", "480x800"}) {
    const std::string path = base + "_" + screen + ".png";
    EXPECT_EQ(0, wuzo_testing::RunChild("pen_typing_screen", {path}, {{"WUZO_SCREEN", screen}}))
        << screen;
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(nullptr, f) << path;
    if (f) std::fclose(f);
    if (!std::getenv("WUZO_KEEP_SCREEN_PNG")) std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace views
