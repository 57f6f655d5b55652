/*
 * Tests the frame-edge hit table on its own, then a full CustomFrameView inside a real WindowWin:
 * layout geometry, child order, hit codes and view lookup. FrameForTest exposes the protected
 * GetHTComponentForFrame. It can pass a null window because that method reads only the view's own
 * size.
 */
#include "views/window/non_client_view.h"

#include <gtest/gtest.h>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/test_tasks.h"
#include "views/window/client_view.h"
#include "views/window/custom_frame_view.h"
#include "views/window/window_delegate.h"
#include "views/window/window_win.h"

namespace views {
namespace {

class FrameForTest : public NativeFrameView {
 public:
  FrameForTest() : NativeFrameView(nullptr) {}
  using NonClientFrameView::GetHTComponentForFrame;
};

TEST(NonClientFrameViewTest, FrameHitTestFindsEdgesAndCorners) {
  FrameForTest frame;
  frame.SetBounds(0, 0, 200, 300);
  struct Case {
    int x, y;
    int resizable;
    int fixed;
  } cases[] = {
      {2, 2, HTTOPLEFT, HTBORDER},       {100, 2, HTTOP, HTBORDER},
      {100, 150, HTNOWHERE, HTNOWHERE},  {198, 150, HTRIGHT, HTBORDER},
      {2, 298, HTBOTTOMLEFT, HTBORDER},  {100, 298, HTBOTTOM, HTBORDER},
      {198, 10, HTTOPRIGHT, HTBORDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // The arguments match CustomFrameView's: top border 4, side thickness 5, corners 16. (2, 298)
    // is in the left column with y >= 295, so it gives HTBOTTOMLEFT. Every non-interior case
    // becomes HTBORDER when not resizable.
    EXPECT_EQ(c.resizable, frame.GetHTComponentForFrame(gfx::Point(c.x, c.y), 4, 5, 16, 16, true));
    EXPECT_EQ(c.fixed, frame.GetHTComponentForFrame(gfx::Point(c.x, c.y), 4, 5, 16, 16, false));
  }
}

class CustomFrameViewTest : public testing::Test {
 protected:
  void SetUp() override { EnsureResourceBundleForTesting(); }
  // Lets the paint tasks of the destroyed window run (and be deleted).
  void TearDown() override {
    loop_.PostTask(FROM_HERE, new base::QuitTask);
    loop_.Run();
  }
  base::MessageLoopForUI loop_;
};

TEST_F(CustomFrameViewTest, ClientAreaSitsInsideTheFrameAndPointsThereReachTheClient) {
  WindowDelegate delegate;
  auto* window = new WindowWin(&delegate);
  auto* frame = new CustomFrameView(window);
  window->GetNonClientView()->SetFrameView(frame);
  // The same frame again deletes nothing.
  window->GetNonClientView()->SetFrameView(frame);
  window->Init(nullptr, gfx::Rect(20, 60, 200, 300));
  NonClientView* non_client = window->GetNonClientView();
  non_client->SetBounds(0, 0, 200, 300);
  non_client->Layout();

  // The top border is 13 plus at least 11, so at least 24. The client sits 5 pixels in from the
  // left, right and bottom, and wrapping it gives back the full 200x300 window.
  const int top = frame->NonClientTopBorderHeight();
  EXPECT_GE(top, 24);
  const gfx::Rect client(5, top, 190, 300 - top - 5);
  EXPECT_EQ(client, frame->GetBoundsForClientView());
  EXPECT_EQ(client, window->GetClientView()->GetBounds());
  EXPECT_EQ(gfx::Rect(0, 0, 200, 300), frame->GetWindowBoundsForClientBounds(client));
  EXPECT_EQ(frame, non_client->GetChildViewAt(0));
  EXPECT_EQ(window->GetClientView(), non_client->GetChildViewAt(1));

  EXPECT_EQ(HTCLIENT, frame->NonClientHitTest(gfx::Point(100, 150)));
  // (100, 10) is above the client and clear of the buttons, so it falls through to HTCAPTION. The
  // HTBORDER expected at (2, 150) means the plain WindowDelegate's window is taken as not
  // resizable.
  EXPECT_EQ(HTCAPTION, frame->NonClientHitTest(gfx::Point(100, 10)));
  EXPECT_EQ(HTBORDER, frame->NonClientHitTest(gfx::Point(2, 150)));
  EXPECT_EQ(HTNOWHERE, frame->NonClientHitTest(gfx::Point(500, 10)));
  EXPECT_EQ(window->GetClientView(), non_client->GetViewForPoint(gfx::Point(100, 150)));
  // Two pixels above the client is frame area, so the lookup stops at the frame view.
  EXPECT_EQ(frame, non_client->GetViewForPoint(gfx::Point(100, top - 2)));

  // Closes and destroys the window while the stack-held delegate it points to is still alive.
  window->CloseNow();
}

}  // namespace
}  // namespace views
