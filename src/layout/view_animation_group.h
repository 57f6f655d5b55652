// ViewAnimationGroup: the views one run of the shared ViewAnimator moves,
// each from a start to an end rectangle, with a completion called when the
// run ends. While the group runs, the application's current top-level window
// is disabled, so that taps cannot reach half-moved views.
//
// Ownership: a group is made by Create and is its creator's until Start;
// from then on it deletes itself (with its property animations) when its run
// ends, whether it reached the end or was stopped. The animated views are
// not owned: a view animated by a running group must outlive the run (stop
// the run with StopViewAnimation before deleting such a view).
//
// UI thread only.
#ifndef WUZO_LAYOUT_VIEW_ANIMATION_GROUP_H_
#define WUZO_LAYOUT_VIEW_ANIMATION_GROUP_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gfx/rect.h"
#include "platform/win_types.h"

class Animation;

namespace views {
class View;
}

namespace layout {

// One animated property of one view. "bound" moves the view's bounds; the
// name "alpha" is recognised and changes nothing.
class PropertyAnimation {
 public:
  PropertyAnimation(views::View* view, const gfx::Rect& start, const gfx::Rect& end,
                    const std::u16string& property);
  virtual ~PropertyAnimation() = default;
  PropertyAnimation(const PropertyAnimation&) = delete;
  PropertyAnimation& operator=(const PropertyAnimation&) = delete;

  // Shows the view when show-at-start is set.
  virtual void Start();
  // Hides the view when hide-at-end is set.
  virtual void End();
  // Puts the property at the animation's current value and repaints the
  // view's whole window.
  virtual void Step(const Animation& animation);
  // Puts the property at its end value.
  virtual void Finish();

  views::View* view() const { return view_; }
  void set_show_at_start(bool show) { show_at_start_ = show; }
  void set_hide_at_end(bool hide) { hide_at_end_ = hide; }

 private:
  bool IsBounds() const;

  views::View* view_;
  gfx::Rect start_;
  gfx::Rect end_;
  std::u16string property_;
  bool show_at_start_ = false;
  bool hide_at_end_ = false;
};

class ViewAnimationGroup {
 public:
  // Called as completion(context, argument) when the group's run ends.
  typedef void (*Completion)(void* context, void* argument);

  // A new empty group, or null while another group runs.
  static ViewAnimationGroup* Create(void* context);

  ViewAnimationGroup(const ViewAnimationGroup&) = delete;
  ViewAnimationGroup& operator=(const ViewAnimationGroup&) = delete;
  ~ViewAnimationGroup();

  // Moves `view`'s bounds from `start` to `end` during the run.
  void AddBoundsAnimation(views::View* view, const gfx::Rect& start, const gfx::Rect& end);
  void SetCompletion(Completion completion, void* argument);
  // Runs the group on the shared animator; the group now owns itself.
  void Start();

  // True when the group moves `view`.
  bool Animates(const views::View* view) const { return views_.count(view) != 0; }

  // Called by the ViewAnimator.
  void OnStarted();
  void OnProgressed(const Animation& animation);
  // The run reached its end: ends every animation, runs the completion and
  // deletes the group.
  void OnEnded();
  // The run was stopped early: every view takes its end value, then as
  // OnEnded.
  void OnCanceled();

 private:
  explicit ViewAnimationGroup(void* context) : context_(context) {}

  std::vector<std::unique_ptr<PropertyAnimation>> animations_;
  std::set<const views::View*> views_;
  void* context_;
  Completion completion_ = nullptr;
  void* argument_ = nullptr;
  // The window disabled when the run started, to enable exactly that one
  // again: the current top-level window may change during the run.
  HWND disabled_window_ = nullptr;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_VIEW_ANIMATION_GROUP_H_
