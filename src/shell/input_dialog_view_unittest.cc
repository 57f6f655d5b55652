// The name dialog in a child process against the fake service, over the
// settings page: a typed name reaches the owner's card at the service and
// the settings page's login line; an empty name, a refused or failed save
// and a card that cannot be read keep the dialog open with a box and change
// nothing; cancelling ends it with IDCANCEL.
#include "page_kit/input_dialog_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/message_pump_win.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "contact/my_namecard.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "layout/task_progress_view.h"
#include "page_kit/account_messages.h"
#include "page_kit/message_box_answerer.h"
#include "page_kit/page_test_util.h"
#include "shell/main_page_child.h"
#include "shell/setting_view.h"

namespace shell {
namespace {

using page_kit_testing::FindView;

// Drives the dialog from a timer of the UI thread, which the dialog's loop
// (and the overlay's nested run) dispatch: each step runs on a tick where
// the dialog is in front, laid out and not covered by the loading overlay,
// and is tried again on later ticks until it reports done.
class DialogDriver {
 public:
  using Step = std::function<bool(page_kit::InputDialogView*)>;

  DialogDriver() : ticks_([this] { Poll(); }) { ticks_.Start(); }

  void Add(Step step) { steps_.push_back(std::move(step)); }
  bool done() const { return next_ == steps_.size(); }

 private:
  void Poll() {
    if (busy_ || done()) return;
    auto* window = dynamic_cast<page_kit::MessageBoxWindow*>(
        views::GetWidgetWinFromWindow(GetForegroundWindow()));
    page_kit::InputDialogView* dialog =
        window ? FindView<page_kit::InputDialogView>(window->GetRootView()) : nullptr;
    if (!dialog || dialog->width() == 0) return;
    layout::NavigationView* stack = layout::FindNavigationView(dialog);
    if (!stack || stack->GetTopView() != dialog) return;
    busy_ = true;
    if (steps_[next_](dialog)) ++next_;
    busy_ = false;
  }

  page_kit_testing::TickWindow ticks_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool busy_ = false;
};

// Records whether the saved card's message reached the UI thread.
class CardSavedWatch : public base::MessagePumpWin::Observer {
 public:
  void WillProcessMessage(const MSG& msg) override {
    if (!msg.hwnd && msg.message == page_kit::kMsgMyCardSaved) seen = true;
  }
  void DidProcessMessage(const MSG&) override {}
  bool seen = false;
};

// Stands for the request in the picture of the busy dialog; never runs.
class NoRequest : public base::Task {
 public:
  void Run() override {}
};

void Tap(views::View* view) {
  page_kit_testing::TapView(view);
}

bool SaveScreen(const std::string& out, const std::string& name) {
  platform::RunUntilIdle();
  return platform::SaveScreenPng(page_kit_testing::ScreenPng(out, name));
}

// The dialog's box: its child that holds the field.
views::View* Box(page_kit::InputDialogView* dialog) {
  views::View* box = dialog->input();
  while (box->GetParent() != dialog) box = box->GetParent();
  return box;
}

// argv: out, server URL, script: "save" (types the name and saves it,
// saving the screens), "empty" (OK with no name, then cancel), "refused"
// (types the name, the save fails, then cancel), "keyboard" (types the
// name, notes where the field and the box show with the keyboard up and
// after it left, then cancel), "cancel"; then the name to type. Facts: the dialog's result, the boxes' texts, whether the real
// name, the stored card and the settings page's line show the name, and
// whether the card's message came.
WUZO_CHILD_MAIN(name_dialog) {
  if (argc < 4) return 2;
  const std::string out = argv[1];
  std::string script = argv[3];
  std::u16string typed = u"王五";
  if (const size_t colon = script.find(':'); colon != std::string::npos) {
    typed = UTF8ToWide(script.substr(colon + 1));
    script.resize(colon);
  }
  std::ofstream facts(out + "/facts.txt");
  // The keyboard's script runs over the program's main window, whose
  // status bar the dialog leaves showing, as over the settings page there.
  std::unique_ptr<page_kit_testing::PageChild> made;
  if (script == "keyboard")
    made = std::make_unique<page_kit_testing::ScriptChildOf<shell_testing::MainPageChild>>(argv[2]);
  else
    made = std::make_unique<page_kit_testing::ScriptChild>(argv[2]);
  page_kit_testing::PageChild& child = *made;
  auto* settings = new SettingView;
  child.Push(settings);
  const std::u16string line_before = settings->login_line();

  page_kit_testing::MessageBoxAnswerer boxes;
  CardSavedWatch watch;
  base::MessageLoopForUI::current()->AddObserver(&watch);
  DialogDriver driver;
  // Taps the field; once it has the focus, types `text`.
  const auto type = [&driver](const std::u16string& text) {
    driver.Add([](page_kit::InputDialogView* dialog) {
      Tap(dialog->input());
      return true;
    });
    return [text](page_kit::InputDialogView* dialog) {
      if (!dialog->input()->HasFocus()) return false;
      platform::InjectText(text.c_str());
      return true;
    };
  };
  const auto tap = [](const char16_t* id) {
    return [id](page_kit::InputDialogView* dialog) {
      Tap(page_kit_testing::FindButton(dialog, id));
      return true;
    };
  };
  // Waits until `count` boxes have been answered.
  const auto boxes_seen = [&boxes](size_t count) {
    return [&boxes, count](page_kit::InputDialogView*) {
      return boxes.texts().size() >= count && boxes.all_answered();
    };
  };

  // Where the box rests without the keyboard. The steps run once the
  // dialog opens, after the script's block below has ended.
  gfx::Rect rest;
  if (script == "save") {
    driver.Add(type(typed));
    driver.Add([&](page_kit::InputDialogView* dialog) {
      if (dialog->input()->text() != typed) return false;
      // The keyboard is up: the button to tap must show above it.
      SIPINFO sip = {};
      sip.cbSize = sizeof(sip);
      const gfx::Rect ok =
          page_kit_testing::PageScript::ScreenRect(page_kit_testing::FindButton(dialog, u"ok"));
      const bool above = SipGetInfo(&sip) && (sip.fdwFlags & SIPF_ON) &&
                         ok.bottom() <= sip.rcSipRect.top;
      facts << "ok " << (above ? "above" : "under") << " the keyboard\n";
      return SaveScreen(out, "name_dialog");
    });
    driver.Add([&](page_kit::InputDialogView* dialog) {
      // How the dialog looks while its request runs: the keyboard has gone
      // and the overlay covers the dialog.
      if (views::FocusManager* focus = dialog->GetFocusManager()) focus->ClearFocus();
      layout::NavigationView* stack = layout::FindNavigationView(dialog);
      auto* overlay = new layout::TaskProgressView(new NoRequest, dialog);
      overlay->SetParentOwned(false);
      stack->PushView(overlay, false);
      // Its paint waits for the UI loop, as it does while a request runs.
      layout::RunPendingWork(base::MessageLoop::current());
      const bool saved = SaveScreen(out, "name_dialog_busy");
      stack->DetachView(overlay);
      delete overlay;
      return saved;
    });
    driver.Add(tap(u"ok"));
  } else if (script == "empty") {
    boxes.Answer("ok", page_kit_testing::ScreenPng(out, "name_dialog_empty"));
    driver.Add(tap(u"ok"));
    driver.Add(boxes_seen(1));
    driver.Add(tap(u"cancel"));
  } else if (script == "keyboard") {
    driver.Add([&](page_kit::InputDialogView* dialog) {
      rest = page_kit_testing::PageScript::ScreenRect(Box(dialog));
      return true;
    });
    driver.Add(type(typed));
    driver.Add([&](page_kit::InputDialogView* dialog) {
      SIPINFO sip = {};
      sip.cbSize = sizeof(sip);
      if (!SipGetInfo(&sip) || !(sip.fdwFlags & SIPF_ON)) return false;
      const gfx::Rect shown = page_kit_testing::PageScript::ScreenRect(dialog);
      const gfx::Rect box = page_kit_testing::PageScript::ScreenRect(Box(dialog));
      const gfx::Rect field = page_kit_testing::PageScript::ScreenRect(dialog->input());
      std::fprintf(stderr, "keyboard top %d, dialog from %d, box %d-%d, field %d-%d\n",
                   static_cast<int>(sip.rcSipRect.top), shown.y(), box.y(), box.bottom(),
                   field.y(), field.bottom());
      const bool field_shows = field.y() >= shown.y() && field.bottom() <= sip.rcSipRect.top;
      facts << "field " << (field_shows ? "shows" : "hidden") << "\n";
      facts << "box " << (box.y() >= shown.y() ? "inside" : "above") << " the dialog\n";
      return SaveScreen(out, "name_dialog_keyboard");
    });
    driver.Add([&](page_kit::InputDialogView* dialog) {
      if (views::FocusManager* focus = dialog->GetFocusManager()) focus->ClearFocus();
      const bool back = page_kit_testing::PageScript::ScreenRect(Box(dialog)) == rest;
      facts << "box " << (back ? "back" : "moved") << " once the keyboard left\n";
      return true;
    });
    driver.Add(tap(u"cancel"));
  } else if (script == "refused") {
    boxes.Answer("ok");
    driver.Add(type(typed));
    driver.Add(tap(u"ok"));
    driver.Add(boxes_seen(1));
    driver.Add(tap(u"cancel"));
  } else {
    driver.Add(tap(u"cancel"));
  }

  // Opened from a window message inside the UI loop's run, as a page's
  // button handler opens it.
  INT_PTR result = 0;
  bool opened = false;
  std::unique_ptr<page_kit_testing::TickWindow> opener;
  opener = std::make_unique<page_kit_testing::TickWindow>([&] {
    opener->Stop();
    if (opened) return;
    opened = true;
    result = page_kit::RunInputDialog(child.hwnd());
    base::MessageLoop::current()->Quit();
  });
  opener->Start();
  child.loop()->Run();
  // The UI loop, not a bare dispatch, must see the card's thread message.
  layout::RunPendingWork(child.loop());
  child.Settle();
  base::MessageLoopForUI::current()->RemoveObserver(&watch);

  facts << "result " << result << "\n";
  for (const std::u16string& text : boxes.texts()) facts << "box " << WideToUTF8(text) << "\n";
  const auto shows = [&typed](const std::u16string& text) {
    return text.find(typed) != std::u16string::npos ? "shows the name" : "without the name";
  };
  facts << "real name " << shows(LoginService::GetInstance()->GetRealName()) << "\n";
  ContactWithData card;
  contact::MyNamecard().LoadCard(&card);
  facts << "card " << shows(card.GetDisplayName()) << "\n";
  const std::u16string line = settings->login_line();
  facts << "line " << (line == line_before ? "kept" : shows(line)) << "\n";
  facts << "card message " << (watch.seen ? "yes" : "no") << "\n";
  facts << "steps " << (driver.done() ? "done" : "left") << "\n";
  return 0;
}

class NameDialogTest : public page_kit_testing::PageTest {
 protected:
  NameDialogTest() : PageTest("name_dialog") {}
};

TEST_F(NameDialogTest, ATypedNameIsSavedOnTheCardAndShown) {
  const char* kNames[] = {"王五", "赵六"};
  for (size_t i = 0; i < std::size(layout::kScreenCases); ++i) {
    const layout::ScreenCase& c = layout::kScreenCases[i];
    SCOPED_TRACE(c.screen);
    const size_t reads = service_->RequestsTo("user/show.json").size();
    const size_t saves = service_->RequestsTo("user/update.json").size();
    platform::ScopedTestFolder out;
    EXPECT_EQ((std::vector<std::string>{"ok above the keyboard", "result 1",
                                        "real name shows the name",
                                        "card shows the name", "line shows the name",
                                        "card message yes", "steps done"}),
              Run(std::string("save:") + kNames[i], c, out));
    page_kit_testing::ExpectScreens(out, {"name_dialog", "name_dialog_busy"}, c.screen);
    // The card was read fresh, then sent with the new name.
    EXPECT_EQ(1u, service_->RequestsTo("user/show.json").size() - reads);
    EXPECT_EQ(1u, service_->RequestsTo("user/update.json").size() - saves);
    EXPECT_EQ(kNames[i], endpoints_.CardUpdate(kOwnerUid).value("name", ""));
  }
}

TEST_F(NameDialogTest, WithTheKeyboardUpTheFieldShowsAndTheBoxStaysInTheDialog) {
  // On a landscape screen the box would have to rise above the dialog's top
  // for its buttons to clear the keyboard.
  const layout::ScreenCase kScreens[] = {layout::kScreenCases[0], layout::kScreenCases[1],
                                         {"320x240", 320, 240, 1}};
  for (const layout::ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    EXPECT_EQ((std::vector<std::string>{"field shows", "box inside the dialog",
                                        "box back once the keyboard left", "result 2",
                                        "real name without the name", "card without the name",
                                        "line kept", "card message no", "steps done"}),
              Run("keyboard", c, out));
    page_kit_testing::ExpectScreens(out, {"name_dialog_keyboard"}, c.screen);
  }
}

TEST_F(NameDialogTest, AnythingButASavedNameChangesNothing) {
  const std::vector<std::string> kUnchanged = {"real name without the name",
                                               "card without the name", "line kept",
                                               "card message no", "steps done"};
  const auto with = [&kUnchanged](std::vector<std::string> head) {
    head.insert(head.end(), kUnchanged.begin(), kUnchanged.end());
    return head;
  };
  const struct {
    const char* name;
    const char* script;
    // The path whose replies are scripted, none when empty.
    const char* path;
    fake_service::Reply reply;
    std::vector<std::string> facts;
    size_t card_reads, card_saves;
  } kCases[] = {
      {"empty name", "empty", "", {}, with({"result 2", "box 姓名不能为空"}), 0, 0},
      {"refused", "refused", "user/update.json", fake_service::Reply::Error("名字太长"),
       with({"result 2", "box 名字太长"}), 1, 1},
      {"failed", "refused", "user/update.json",
       fake_service::Reply::Json(500, {{"error", "x"}}), with({"result 2", "box 提交失败"}), 1,
       1},
      {"card unreadable", "refused", "user/show.json",
       fake_service::Reply::Json(500, {{"error", "x"}}), with({"result 2", "box 提交失败"}), 1,
       0},
      {"cancelled", "cancel", "", {}, with({"result 2"}), 0, 0},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    if (*test.path) service_->SetReplies(test.path, {test.reply});
    // The empty name's box is looked at on both screens.
    const bool both = std::string(test.script) == "empty";
    for (const layout::ScreenCase& c : layout::kScreenCases) {
      SCOPED_TRACE(c.screen);
      const size_t reads = service_->RequestsTo("user/show.json").size();
      const size_t saves = service_->RequestsTo("user/update.json").size();
      platform::ScopedTestFolder out;
      EXPECT_EQ(test.facts, Run(test.script, c, out));
      EXPECT_EQ(test.card_reads, service_->RequestsTo("user/show.json").size() - reads);
      EXPECT_EQ(test.card_saves, service_->RequestsTo("user/update.json").size() - saves);
      if (!both) break;
      page_kit_testing::ExpectScreens(out, {"name_dialog_empty"}, c.screen);
    }
    if (*test.path) service_->SetReplies(test.path, {});
  }
  // No save reached the service.
  EXPECT_TRUE(endpoints_.CardUpdate(kOwnerUid).is_null());
}

}  // namespace
}  // namespace shell
