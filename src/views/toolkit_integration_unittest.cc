// The toolkit as a screen uses it: a real widget window with labels, a
// button and a text field in a kinetic scroll view, driven by pen and key
// input on a headless screen of each size, checked on the saved screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/gfx/codec/png_codec.h"
#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "gfx_kit/sk_bitmap.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/display/screen.h"
#include "platform/shell/shell.h"
#include "platform/user/window.h"
#include "testing/child_process.h"
#include "views/background.h"
#include "views/controls/button/text_button.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"
#include "views/grid_layout.h"
#include "views/shell_calls.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"

namespace views {
namespace {

class IntegrationQuitTask : public base::Task {
 public:
  void Run() override { base::MessageLoop::current()->Quit(); }
};

// The layout engine's kinetic scroll view, as far as the toolkit sees it.
class DraggableView : public View {
 public:
  const char* GetClassName() const override { return "draggable_viewex"; }
};

class CountingListener : public ButtonListener {
 public:
  void ButtonPressed(Button* /*sender*/, const Event& /*event*/) override { ++clicks; }
  int clicks = 0;
};

gfx::Rect ScreenRect(View* view) {
  gfx::Point origin;
  View::ConvertPointToScreen(view, &origin);
  return gfx::Rect(origin.x(), origin.y(), view->width(), view->height());
}

void Tap(const gfx::Point& p) {
  platform::InjectPen(platform::PenAction::kDown, POINT{p.x(), p.y()});
  platform::InjectPen(platform::PenAction::kUp, POINT{p.x(), p.y()});
}

gfx::Point Center(const gfx::Rect& r) {
  return gfx::Point(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

// Builds the screen, drives it and saves a PNG after each step into argv[1].
// Writes the places of the button and the field to argv[1]/places.txt.
WUZO_CHILD_MAIN(toolkit_screen) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  EnsureResourceBundleForTesting();
  base::MessageLoopForUI loop;
  auto run = [&loop] {
    platform::RunUntilIdle();
    loop.PostTask(FROM_HERE, new IntegrationQuitTask);
    loop.Run();
  };
  const int width = platform::ScreenWidth();
  const int height = platform::ScreenHeight();

  auto* widget = new WidgetWin;
  widget->set_window_style(WS_POPUP | WS_VISIBLE);
  widget->Init(nullptr, gfx::Rect(0, 0, width, height));
  auto* contents = new View;
  contents->SetBackground(Background::CreateSolidBackground(0xFFFFFFFF));
  auto* grid = new GridLayout(contents);
  contents->SetLayoutManager(grid);
  grid->AddColumnSet(0)->AddColumn(GridLayout::FILL, GridLayout::FILL, 1, GridLayout::USE_PREF, 0,
                                   0);
  // The shell's task bar stays over the top band from the first tap on.
  grid->AddPaddingRow(0, platform::shell::TaskBarHeight());
  grid->StartRow(0, 0);
  grid->AddView(new Label(u"联系人"));
  CountingListener listener;
  auto* button = new TextButton(&listener, u"确定 OK");
  button->SetHoverColor(0xFFFF0000);
  SkBitmap pushed_background;
  pushed_background.setConfig(SkBitmap::kARGB_8888_Config, 8, 8);
  pushed_background.allocPixels();
  pushed_background.eraseARGB(0xFF, 0x60, 0x90, 0xE0);
  button->SetPushedBackground(pushed_background);
  grid->StartRow(0, 0);
  grid->AddView(button, 1, 1, GridLayout::CENTER, GridLayout::CENTER);
  auto* scroll = new DraggableView;
  grid->StartRow(1, 0);
  grid->AddView(scroll);
  widget->SetContentsView(contents);
  contents->Layout();

  auto* name = new Label(u"姓名");
  name->SetBounds(0, 0, width, 30);
  scroll->AddChildView(name);
  auto* field = new Textfield;
  field->SetTip(u"name");
  field->SetBounds(10, 40, width - 20, 40);
  scroll->AddChildView(field);
  field->Layout();
  field->UpdateDisplayLabel();
  ShellFullScreen(widget->GetNativeView(), kShellBarsNormal);
  run();

  std::ofstream places(out + "/places.txt");
  gfx::Rect b = ScreenRect(button);
  gfx::Rect f = ScreenRect(field);
  places << b.x() << " " << b.y() << " " << b.width() << " " << b.height() << "\n"
         << f.x() << " " << f.y() << " " << f.width() << " " << f.height() << "\n";
  places.close();
  if (!platform::SaveScreenPng(out + "/initial.png")) return 3;

  // The press alone, painted at once, then the rest of the tap.
  Tap(Center(b));
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) return 4;
  DispatchMessageW(&msg);
  widget->GetRootView()->PaintNow();
  if (!platform::SaveScreenPng(out + "/pushed.png")) return 3;
  run();
  if (!platform::SaveScreenPng(out + "/released.png")) return 3;
  if (listener.clicks != 1) return 5;

  Tap(Center(f));
  run();
  platform::InjectText(u"张三");
  run();
  if (field->text() != u"张三") return 6;
  if (!platform::SaveScreenPng(out + "/typed.png")) return 3;

  Tap(Center(ScreenRect(name)));  // away from the field: it loses the focus
  SetFocus(widget->GetNativeView());
  run();
  if (!platform::SaveScreenPng(out + "/blurred.png")) return 3;
  widget->CloseNow();
  run();  // the closed window's paint tasks run rather than leak
  return 0;
}

bool LoadPng(const std::string& path, SkBitmap* bitmap) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  return !data.empty() && gfx::PNGCodec::Decode(data.data(), data.size(), bitmap);
}

// Pixels of `r` that differ between two screens.
int Differences(const SkBitmap& a, const SkBitmap& b, const gfx::Rect& r) {
  int n = 0;
  for (int y = r.y(); y < r.bottom(); ++y) {
    for (int x = r.x(); x < r.right(); ++x) n += *a.getAddr32(x, y) != *b.getAddr32(x, y);
  }
  return n;
}

// Pixels of `r` dark enough to be text.
int DarkPixels(const SkBitmap& s, const gfx::Rect& r) {
  int n = 0;
  for (int y = r.y(); y < r.bottom(); ++y) {
    for (int x = r.x(); x < r.right(); ++x) {
      uint32_t p = *s.getAddr32(x, y);
      n += ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
    }
  }
  return n;
}

TEST(ToolkitIntegrationTest, TapsAndTypingShowOnEveryScreenSize) {
  struct Case {
    const char* screen;
    int width;
    int height;
  } cases[] = {{"240x320", 240, 320}, {"480x800", 480, 800}};
  for (const Case& c : cases) {
    char dir_template[] = "/tmp/wuzo_toolkit_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir_template));
    std::string dir = dir_template;
    ASSERT_EQ(0, wuzo_testing::RunChild("toolkit_screen", {dir}, {{"WUZO_SCREEN", c.screen}}))
        << c.screen;
    std::ifstream places(dir + "/places.txt");
    int bx, by, bw, bh, fx, fy, fw, fh;
    places >> bx >> by >> bw >> bh >> fx >> fy >> fw >> fh;
    gfx::Rect button(bx, by, bw, bh);
    gfx::Rect field(fx, fy, fw, fh);
    SkBitmap initial, pushed, released, typed, blurred;
    ASSERT_TRUE(LoadPng(dir + "/initial.png", &initial));
    ASSERT_TRUE(LoadPng(dir + "/pushed.png", &pushed));
    ASSERT_TRUE(LoadPng(dir + "/released.png", &released));
    ASSERT_TRUE(LoadPng(dir + "/typed.png", &typed));
    ASSERT_TRUE(LoadPng(dir + "/blurred.png", &blurred));
    EXPECT_EQ(c.width, initial.width());
    EXPECT_EQ(c.height, initial.height());
    ASSERT_FALSE(button.IsEmpty());
    // Pushed on the press; the pushed look goes with the release (the
    // button then stays hot under the pen).
    EXPECT_GT(Differences(initial, pushed, button), 0) << c.screen;
    EXPECT_GT(Differences(pushed, released, button), 0) << c.screen;
    EXPECT_EQ(0, DarkPixels(initial, field)) << c.screen;   // only the grey tip
    EXPECT_GT(DarkPixels(typed, field), 20) << c.screen;    // the edit shows the name
    EXPECT_GT(DarkPixels(blurred, field), 20) << c.screen;  // and then the label
    for (const char* name :
         {"places.txt", "initial.png", "pushed.png", "released.png", "typed.png", "blurred.png"}) {
      unlink((dir + "/" + name).c_str());
    }
    rmdir(dir.c_str());
  }
}

}  // namespace
}  // namespace views
