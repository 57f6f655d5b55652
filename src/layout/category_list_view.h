// Lists whose rows are grouped under category headers, painted without
// child views. CategoryListView is an accordion: at most one category is
// open, and its header stays pinned at the top of the visible area while
// its rows scroll under it; its rows come from a CategoryListSource it
// owns. FixCategoryListView shows every category open under plain headers
// ("name(count)"), the first without one, from categories its owner fills.
//
// Both tell a CategoryListDelegate (not owned) of taps on rows. UI thread
// only.
#ifndef WUZO_LAYOUT_CATEGORY_LIST_VIEW_H_
#define WUZO_LAYOUT_CATEGORY_LIST_VIEW_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/gfx/rect.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/drag_tracking_view.h"

namespace layout {

struct CategoryInfo {
  std::u16string name;
  int32_t id = 0;
  int32_t item_count = 0;
};

struct CategoryItem {
  SkBitmap icon;
  std::u16string text;
  // Reported back on a tap.
  int32_t value = 0;
};

class CategoryListDelegate {
 public:
  virtual void OnItemClicked(int32_t category_id, int32_t item_value) = 0;
  // CategoryListView opened the category.
  virtual void OnCategoryExpanded(int32_t category_id) = 0;
  // A row without an icon is about to be painted; the delegate may fill
  // `item`'s icon.
  virtual void OnItemIconMissing(int32_t category_id, int32_t item_value, CategoryItem* item) = 0;

 protected:
  virtual ~CategoryListDelegate() = default;
};

class CategoryListSource {
 public:
  virtual ~CategoryListSource() = default;
  virtual void GetCategories(std::vector<CategoryInfo>* categories) = 0;
  // Items from..to-1 of the category.
  virtual void GetItems(int32_t category_id, int from, int to,
                        std::vector<CategoryItem>* items) = 0;
};

// What a source (or owner) tells a CategoryListView.
class CategoryListObserver {
 public:
  // Reads the categories again, the first one open.
  virtual void ReloadCategories() = 0;
  // An item joined or left the category; an unknown id is logged.
  virtual void OnItemAdded(int32_t category_id) = 0;
  virtual void OnItemRemoved(int32_t category_id) = 0;

 protected:
  virtual ~CategoryListObserver() = default;
};

class CategoryListView : public DragTrackingView, public CategoryListObserver {
 public:
  explicit CategoryListView(CategoryListDelegate* delegate);
  ~CategoryListView() override;

  // Takes `source` (owned; may be null). Call ReloadCategories to read it.
  void SetSource(std::unique_ptr<CategoryListSource> source);
  // The open category's index, or -1.
  int OpenCategory() const;

  // CategoryListObserver:
  void ReloadCategories() override;
  void OnItemAdded(int32_t category_id) override;
  void OnItemRemoved(int32_t category_id) override;

  // View:
  gfx::Size GetPreferredSize() override;
  int GetBaseline() override { return tracked_y_; }
  void Paint(gfx::Canvas* canvas) override;
  bool OnMousePressed(const views::MouseEvent& event) override;
  bool OnKeyPressed(const views::KeyEvent& event) override;
  // DragTrackingView:
  void OnClick(const views::MouseEvent& event) override;

 private:
  struct Category {
    std::u16string name;
    bool open = false;
    bool header_visible = false;
    int32_t id = 0;
    gfx::Rect header;
    int32_t item_count = 0;
  };

  int BlockHeight(const Category& category) const;
  void PaintHeader(gfx::Canvas* canvas, const Category& category, const gfx::Rect& rect);
  Category* Find(int32_t category_id);

  const int header_height_;
  const int item_height_;
  std::vector<Category> categories_;
  int tracked_y_ = -1;
  CategoryListDelegate* delegate_;
  int highlighted_ = -1;
  // The open category's rows in the last paint; -1 when unknown.
  int first_painted_ = -1;
  int first_painted_top_ = -1;
  int painted_end_ = -1;
  int painted_bottom_ = -1;
  int open_count_ = -1;
  gfx::Rect clip_;
  std::unique_ptr<CategoryListSource> source_;
};

class FixCategoryListView : public DragTrackingView {
 public:
  struct Category {
    std::u16string name;
    int32_t id = 0;
    std::vector<CategoryItem> items;
  };

  explicit FixCategoryListView(CategoryListDelegate* delegate);

  // The owner's categories, every one shown open.
  std::vector<Category>* categories() { return &categories_; }
  int highlighted_category() const { return highlighted_category_; }
  int highlighted_item() const { return highlighted_item_; }

  // View:
  gfx::Size GetPreferredSize() override;
  int GetBaseline() override { return tracked_y_; }
  void Paint(gfx::Canvas* canvas) override;
  bool OnMousePressed(const views::MouseEvent& event) override;
  bool OnKeyPressed(const views::KeyEvent& event) override;
  // DragTrackingView:
  void OnClick(const views::MouseEvent& event) override;

 private:
  // The y where category `index`'s rows start.
  int ItemsTop(int index) const;

  const int header_height_;
  const int item_height_;
  std::vector<Category> categories_;
  CategoryListDelegate* delegate_;
  int tracked_y_ = 0;
  int highlighted_item_ = -1;
  int highlighted_category_ = -1;
  // The last paint: its first row (category, item, top) and its last
  // category with the end of its painted rows.
  int first_category_ = -1;
  int first_item_ = -1;
  int first_item_top_ = -1;
  int last_category_ = -1;
  int last_end_ = -1;
  gfx::Rect clip_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_CATEGORY_LIST_VIEW_H_
