// GroupView: the grouped table of form screens. Cells (any views) are
// stacked in groups; each group is a white rounded panel with a grey outline
// and grey lines between its cells, and the cells are clipped to the panel.
// Cells come from the layout (AddGroup, AddCell) or from a delegate that is
// asked for every group and cell at construction and at each Reload.
//
// The cells are children of the group view and die with it or at Reload.
// The delegate is not owned. UI thread only.
#ifndef WUZO_LAYOUT_GROUP_VIEW_H_
#define WUZO_LAYOUT_GROUP_VIEW_H_

#include <string>
#include <vector>

#include "base/gfx/rect.h"
#include "gfx_kit/sk_path.h"
#include "views/view.h"

namespace layout {

class GroupViewDelegate {
 public:
  // Whether this delegate fills the group view called `name`.
  virtual bool BeginLoad(const char16_t* name) = 0;
  virtual void EndLoad() = 0;
  virtual int GetGroupCount() = 0;
  virtual int GetCellCount(int group) = 0;
  // The cell; the group view adopts it as a child.
  virtual views::View* GetCellView(int group, int cell) = 0;
  virtual int GetCellHeight(int group, int cell) = 0;

 protected:
  virtual ~GroupViewDelegate() = default;
};

class GroupView : public views::View {
 public:
  explicit GroupView(const std::u16string& name);
  // Loads from `delegate` (may be null) at once.
  GroupView(GroupViewDelegate* delegate, const std::u16string& name);

  // Appends an empty group.
  void AddGroup();
  // Appends `view` (adopted) to the last group, `height` pixels high; starts
  // a group when there is none.
  void AddCell(views::View* view, int height);
  // Drops every group and cell, loads again from the delegate, lays out and
  // asks a scrolling parent to re-stack.
  void Reload();

  int group_count() const { return static_cast<int>(cells_.size()); }

  // View:
  gfx::Size GetPreferredSize() override;
  void Layout() override;
  void Paint(gfx::Canvas* canvas) override;
  void GetClipPath(SkPath* path) override;

 private:
  void Load();
  // Each group's outline: the union of its visible cells grown by a pixel;
  // empty for a group with no visible cell.
  std::vector<gfx::Rect> Outlines() const;

  int group_spacing_;
  GroupViewDelegate* delegate_ = nullptr;
  std::vector<std::vector<gfx::Rect>> rects_;
  std::vector<std::vector<views::View*>> cells_;
  std::u16string name_;
  SkPath outline_path_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_GROUP_VIEW_H_
