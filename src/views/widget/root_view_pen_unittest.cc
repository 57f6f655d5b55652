// A view taken out of the tree and deleted while it is under the pen (pressed,
// hovered, or watching its descendants' presses) gets no further pen event:
// the root view forgets it as it leaves. Run under AddressSanitizer, a slip
// here is a use after free.
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "gtest/gtest.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

// Logs every pen event as "name:event " and its own deletion as "~name ".
class PenView : public View {
 public:
  PenView(const std::string& name, std::string* log) : name_(name), log_(log) {}
  ~PenView() override { *log_ += "~" + name_ + " "; }

  bool OnMousePressed(const MouseEvent&) override { return Log("press"), true; }
  bool OnMouseDragged(const MouseEvent&) override { return Log("drag"), true; }
  void OnMouseReleased(const MouseEvent&, bool) override { Log("release"); }
  void OnMouseMoved(const MouseEvent&) override { Log("move"); }
  void OnMouseEntered(const MouseEvent&) override { Log("enter"); }
  void OnMouseExited(const MouseEvent&) override { Log("exit"); }
  void OnGlobalMousePressed(const MouseEvent&) override { Log("gpress"); }
  void OnGlobalMouseDragged(const MouseEvent&) override { Log("gdrag"); }
  void OnGlobalMouseReleased(const MouseEvent&) override { Log("grelease"); }

 private:
  void Log(const char* event) { *log_ += name_ + ":" + event + " "; }

  std::string name_;
  std::string* log_;
};

enum class Under { kPressed, kHovered };
enum class Removed { kInner, kOuter };

struct Case {
  Under under;
  Removed removed;
};

class RemovedUnderThePenTest : public testing::TestWithParam<Case> {
 protected:
  RemovedUnderThePenTest() : widget_(gfx::Rect(0, 0, 240, 320)) {
    View* contents = new View;
    widget_.SetContentsView(contents);
    // The outer view watches its descendants' presses, as a kinetic scroll
    // view does; the inner one sits at (20, 20)-(120, 120) of the window.
    outer_ = new PenView("outer", &log_);
    outer_->SetWantsDescendantMouse(true);
    outer_->SetBounds(0, 0, 240, 320);
    contents->AddChildView(outer_);
    inner_ = new PenView("inner", &log_);
    inner_->SetBounds(20, 20, 100, 100);
    outer_->AddChildView(inner_);
    loop_.PostTask(FROM_HERE, new base::QuitTask);
    loop_.Run();
  }

  RootView* root() { return widget_.GetRootView(); }

  // Declared before the widget: the views still in the tree log their
  // deletion when the widget goes.
  std::string log_;
  base::MessageLoopForUI loop_;
  TestWidget widget_;
  PenView* outer_;
  PenView* inner_;
};

TEST_P(RemovedUnderThePenTest, GetsNoFurtherPenEvents) {
  const Case c = GetParam();
  const int down = Event::EF_LEFT_BUTTON_DOWN;
  if (c.under == Under::kPressed) {
    root()->OnMousePressed(MouseEvent(Event::ET_MOUSE_PRESSED, 50, 50, down));
    EXPECT_NE(std::string::npos, log_.find("inner:press")) << log_;
  } else {
    root()->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 50, 50, 0));
    EXPECT_NE(std::string::npos, log_.find("inner:enter")) << log_;
  }

  View* gone = c.removed == Removed::kInner ? static_cast<View*>(inner_) : outer_;
  gone->GetParent()->RemoveChildView(gone);
  delete gone;
  log_.clear();

  root()->OnMouseDragged(MouseEvent(Event::ET_MOUSE_DRAGGED, 55, 55, down));
  root()->OnMouseReleased(MouseEvent(Event::ET_MOUSE_RELEASED, 55, 55, down), false);
  root()->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 60, 60, 0));
  root()->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 230, 310, 0));
  root()->ProcessMouseExited();
  root()->OnMousePressed(MouseEvent(Event::ET_MOUSE_PRESSED, 50, 50, down));
  root()->ProcessMouseDragCanceled();

  // What is left of the tree may still get events; the deleted views do not.
  EXPECT_EQ(std::string::npos, log_.find("inner:")) << log_;
  if (c.removed == Removed::kOuter) {
    EXPECT_EQ(std::string::npos, log_.find("outer:")) << log_;
  }
}

INSTANTIATE_TEST_SUITE_P(
    PressedOrHovered, RemovedUnderThePenTest,
    testing::Values(Case{Under::kPressed, Removed::kInner}, Case{Under::kPressed, Removed::kOuter},
                    Case{Under::kHovered, Removed::kInner},
                    Case{Under::kHovered, Removed::kOuter}));

}  // namespace
}  // namespace views
