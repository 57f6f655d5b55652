/*
 * Two scrolling lists of items grouped under category headers, which send item clicks to a
 * delegate and move a highlight with the up and down keys. CategoryListView keeps one category
 * open at most: only an open category shows its rows, which are fetched one at a time from
 * `source_` while painting. The open header sticks to the top of the visible area.
 * FixCategoryListView holds every category's items itself and always shows them all, with a header
 * before each category but the first. Each Paint records which rows fell inside the clip and sets
 * `tracked_y_` from it. Key handling reads that record to pick a row and to set `tracked_y_`
 * before ScrollRectToVisible, so a key press acts on the layout of the last paint.
 */
#include "layout/category_list_view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "base/logging.h"
#include "base/string_printf.h"
#include "layout/painted_rows.h"
#include "layout/themed_image.h"
#include "views/screen_metrics.h"

namespace layout {

namespace {

// The only key codes either view handles; any other key returns false.
const int kVkUp = 0x26;
const int kVkDown = 0x28;

// One row: its background image (when named), the icon in a square at the
// left end, the text and the two separator lines.
void PaintItemRow(gfx::Canvas* canvas, const CategoryItem& item, const gfx::Rect& row,
                  const char* background) {
  if (background) DrawThemedImageStretched(canvas, background, row);
  int text_x = row.x();
  // The icon is drawn only when it has a positive size. It is scaled into a square of side
  // ScaleForScreen(32), centred in a row-high square at the left. Example: a 44-high row and 32
  // side give a 6-pixel inset. The text then starts one row height in.
  if (!item.icon.empty() && item.icon.width() > 0 && item.icon.height() > 0) {
    const int side = views::ScaleForScreen(32);
    canvas->DrawBitmapRectToRect(item.icon, 0, 0, item.icon.width(), item.icon.height(),
                                 row.x() + (row.height() - side) / 2,
                                 row.y() + (row.height() - side) / 2, side, side, true);
    text_x += row.height();
  }
  canvas->DrawStringInt(item.text, gfx::Font(), 0xFF000000, text_x, row.y(), row.right() - text_x,
                        row.height());
  // The dark line is the row's last pixel row; the light one lies at row.bottom(), the first pixel
  // of the next row.
  canvas->DrawLineInt(0xFF888888, row.x(), row.bottom() - 1, row.right(), row.bottom() - 1);
  canvas->DrawLineInt(0x7FFFFFFF, row.x(), row.bottom(), row.right(), row.bottom());
}

int ParentWidth(const views::View* view) {
  // Without a parent the preferred width is 0.
  return view->GetParent() ? view->GetParent()->width() : 0;
}

}  // namespace

CategoryListView::CategoryListView(CategoryListDelegate* delegate)
    : header_height_(views::ScaleForScreen(32)),
      item_height_(views::ScaleForScreen(44)),
      delegate_(delegate) {
  SetFocusable(true);
  delayed_highlight_ = true;
  focus_on_press_ = true;
}

CategoryListView::~CategoryListView() = default;

void CategoryListView::SetSource(std::unique_ptr<CategoryListSource> source) {
  source_ = std::move(source);
}

int CategoryListView::OpenCategory() const {
  for (size_t i = 0; i < categories_.size(); ++i) {
    if (categories_[i].open) return static_cast<int>(i);
  }
  return -1;
}

void CategoryListView::ReloadCategories() {
  categories_.clear();
  if (source_) {
    std::vector<CategoryInfo> infos;
    source_->GetCategories(&infos);
    for (const CategoryInfo& info : infos) {
      Category category;
      category.name = info.name;
      category.id = info.id;
      // Negative counts from the source become 0. Only the first category starts open, which keeps
      // one open at most.
      category.item_count = std::max(0, info.item_count);
      category.open = categories_.empty();
      categories_.push_back(category);
    }
  }
  highlighted_ = -1;
  // The highlight is dropped and `tracked_y_` returns to 0, the top of the list, before the scroll
  // request.
  tracked_y_ = 0;
  ScrollRectToVisible();
}

CategoryListView::Category* CategoryListView::Find(int32_t category_id) {
  for (Category& category : categories_) {
    if (category.id == category_id) return &category;
  }
  // Unknown ids are logged and give null; both callers then do nothing.
  LOG(WARNING) << "category does't exist";
  return nullptr;
}

void CategoryListView::OnItemAdded(int32_t category_id) {
  Category* category = Find(category_id);
  if (!category) return;
  ++category->item_count;
  ScrollRectToVisible();
}

void CategoryListView::OnItemRemoved(int32_t category_id) {
  Category* category = Find(category_id);
  // A removal at zero is ignored, so a count never goes below 0.
  if (!category || category->item_count == 0) return;
  --category->item_count;
  ScrollRectToVisible();
}

int CategoryListView::BlockHeight(const Category& category) const {
  // Example at scale 1: an open category with 3 items is 32 + 3 * 44 = 164 high; a closed one is
  // 32.
  return header_height_ + (category.open ? item_height_ * category.item_count : 0);
}

gfx::Size CategoryListView::GetPreferredSize() {
  int height = 0;
  for (const Category& category : categories_) height += BlockHeight(category);
  return gfx::Size(ParentWidth(this), height);
}

void CategoryListView::PaintHeader(gfx::Canvas* canvas, const Category& category,
                                   const gfx::Rect& rect) {
  DrawThemedImageStretched(canvas, "topbar_bg", rect);
  SkBitmap mark;
  if (GetThemedImage(category.open ? "bar_unfold" : "bar_fold", &mark)) {
    canvas->DrawBitmapInt(mark, rect.x() + (rect.height() - mark.width()) / 2,
                          rect.y() + (rect.height() - mark.height()) / 2);
  }
  gfx::Font font;
  // The name starts one header height in, past the fold mark's square. The grey count follows at
  // the name's measured width, with its width clamped at 0 when the name runs past the header.
  int x = rect.x() + rect.height();
  canvas->DrawStringInt(category.name, font, 0xFFFFFFFF, x, rect.y(), rect.right() - x,
                        rect.height());
  x += font.GetStringWidth(category.name);
  canvas->DrawStringInt(WideStringPrintf(u"(%d)", category.item_count), font, 0xFF888888, x,
                        rect.y(), std::max(0, rect.right() - x), rect.height());
}

void CategoryListView::Paint(gfx::Canvas* canvas) {
  // Everything Paint records starts at -1. Keys then see "nothing painted" unless an open
  // category's rows fall inside the clip.
  tracked_y_ = first_painted_ = first_painted_top_ = painted_end_ = painted_bottom_ = -1;
  open_count_ = -1;
  PaintBackground(canvas);
  clip_ = ClipBoundsOf(*canvas);
  if (clip_.y() >= 0) tracked_y_ = clip_.y();
  for (Category& category : categories_) {
    // Headers of categories outside the clip keep empty rectangles, so a click cannot hit a header
    // that was not drawn this time.
    category.header = gfx::Rect();
    category.header_visible = false;
  }
  const int w = width();
  int y = 0;
  for (Category& category : categories_) {
    const int block_top = y;
    const int block_bottom = y + BlockHeight(category);
    // Blocks wholly above the clip are skipped, and the loop stops at the first block below it.
    if (block_bottom <= clip_.y()) {
      y = block_bottom;
      continue;
    }
    if (block_top >= clip_.bottom()) break;
    gfx::Rect natural(0, block_top, w, header_height_);
    if (!category.open) {
      PaintHeader(canvas, category, natural);
      category.header = natural;
      category.header_visible = natural.Intersects(clip_);
      y = block_bottom;
      continue;
    }
    const int items_top = block_top + header_height_;
    // Example at scale 1: items start at y 32 and the clip is y 100, 200 high. first = (100 - 32)
    // / 44 = 1 and end = min(count, 268 / 44 + 1) = 7 for a long list, so rows 1 to 6 are painted.
    // A clip above the rows divides to 0 or less and is clamped to 0.
    const int first = std::max(0, (clip_.y() - items_top) / item_height_);
    const int end = std::min(category.item_count, (clip_.bottom() - items_top) / item_height_ + 1);
    first_painted_ = first;
    first_painted_top_ = items_top + first * item_height_;
    painted_end_ = end;
    open_count_ = category.item_count;
    for (int i = first; i < end; ++i) {
      gfx::Rect row(0, items_top + i * item_height_, w, item_height_);
      std::vector<CategoryItem> fetched;
      if (source_) source_->GetItems(category.id, i, i + 1, &fetched);
      // A missing item is painted as a default one, which the delegate may still give an icon.
      CategoryItem item = fetched.empty() ? CategoryItem() : fetched[0];
      const char* background = nullptr;
      // A row under the press point gets the pressed background, which wins over the keyboard
      // highlight.
      if (pressed() && row.Contains(GetPressPoint().x(), GetPressPoint().y())) {
        background = "item_bg_click";
      } else if (i == highlighted_) {
        background = "item_bg_over";
      }
      if (item.icon.empty() && delegate_) delegate_->OnItemIconMissing(category.id, item.value, &item);
      PaintItemRow(canvas, item, row, background);
    }
    // The bottom of the last painted row. The max keeps it at `first`'s top when no rows fell in
    // the clip.
    painted_bottom_ = items_top + std::max(first, end) * item_height_;
    y = block_bottom;
    if (block_bottom <= 0) continue;
    // The open header is drawn over its rows: pinned at the top of the
    // visible area until the end of the block pushes it up.
    gfx::Rect strip(0, block_bottom - header_height_, w, header_height_);
    gfx::Rect drawn = natural;
    // Example with 32-high headers, a block 0 to 164 and the last strip at 132. With clip y 100
    // the header is pinned at y 100. With clip y 140 the natural header is out of view and it is
    // drawn at 132, pushed up by the block's end.
    if (strip.y() > clip_.y() && natural.y() < clip_.y()) {
      drawn = gfx::Rect(0, clip_.y(), w, header_height_);
    } else if (!natural.Intersects(clip_)) {
      drawn = strip;
    }
    PaintHeader(canvas, category, drawn);
    category.header = drawn;
    // An open header counts as visible wherever it was drawn, since it is never left outside its
    // block's visible part.
    category.header_visible = true;
  }
}

bool CategoryListView::OnMousePressed(const views::MouseEvent& event) {
  // A press clears the keyboard highlight, so only the pressed row shows a background.
  highlighted_ = -1;
  return DragTrackingView::OnMousePressed(event);
}

void CategoryListView::OnClick(const views::MouseEvent& event) {
  const gfx::Point p = event.location();
  const int count = static_cast<int>(categories_.size());
  // The open category met before the clicked header, if any.
  int open_before = -1;
  for (int i = 0; i < count; ++i) {
    Category& category = categories_[i];
    if (category.header.Contains(p.x(), p.y())) {
      if (!category.open) {
        category.open = true;
        if (open_before >= 0) {
          categories_[open_before].open = false;
          // With all earlier blocks closed, header k sits at k * header_height_. `tracked_y_`
          // follows the closed header when it was visible, else the clicked one. Example: index 3
          // with 32-high headers gives 96.
          tracked_y_ =
              (categories_[open_before].header_visible ? open_before : i) * header_height_;
        } else {
          // With no earlier open category, the first open one below is closed. The break relies on
          // there being one open at most.
          for (int j = i + 1; j < count; ++j) {
            if (categories_[j].open) {
              categories_[j].open = false;
              break;
            }
          }
        }
        highlighted_ = -1;
        if (delegate_) delegate_->OnCategoryExpanded(category.id);
      } else {
        category.open = false;
        int first_visible = count;
        for (int j = 0; j < count; ++j) {
          if (categories_[j].header_visible) {
            first_visible = j;
            break;
          }
        }
        // Closing keeps the first visible header in place, with every block now closed. When no
        // header was visible this is count * header_height_, the list's new bottom.
        tracked_y_ = first_visible * header_height_;
      }
      SchedulePaint();
      ScrollRectToVisible();
      return;
    }
    if (category.open) open_before = i;
  }
  // Item hits are found by walking the layout from y 0, not from the painted rectangles; header
  // clicks were handled above.
  int y = 0;
  for (const Category& category : categories_) {
    y += header_height_;
    if (!category.open) continue;
    const int area = item_height_ * category.item_count;
    if (p.y() >= y && p.y() < y + area) {
      const int index = (p.y() - y) / item_height_;
      std::vector<CategoryItem> fetched;
      if (source_) source_->GetItems(category.id, index, index + 1, &fetched);
      // The delegate hears of a click only when the source returned an item for that row.
      if (!fetched.empty() && delegate_) delegate_->OnItemClicked(category.id, fetched[0].value);
      return;
    }
    y += area;
  }
}

bool CategoryListView::OnKeyPressed(const views::KeyEvent& event) {
  const int open = OpenCategory();
  // Keys move only within the open category; with none open the count is 0.
  const int count = open >= 0 ? categories_[open].item_count : 0;
  if (event.GetKeyCode() == kVkUp) {
    if (highlighted_ < 0) {
      if (painted_end_ <= 0) return false;
      // The first Up starts on the second-to-last painted row. Example: rows 1 to 6 painted (end
      // 7) highlight row 5. With no rows painted the key is left unhandled.
      highlighted_ = std::max(0, painted_end_ - 2);
    } else {
      const int next = std::max(0, highlighted_ - 1);
      if (next != highlighted_ && next < first_painted_) {
        // Moving above the first painted row sets `tracked_y_` one row above that row's top before
        // the scroll request.
        tracked_y_ = first_painted_top_ - item_height_;
        ScrollRectToVisible();
      }
      highlighted_ = next;
    }
  } else if (event.GetKeyCode() == kVkDown) {
    if (highlighted_ < 0) {
      if (first_painted_ < 0 || first_painted_ >= count) return false;
      // The first Down starts on the first painted row, or is unhandled when no row of the open
      // category was painted.
      highlighted_ = first_painted_;
    } else {
      const int next = std::min(highlighted_ + 1, count - 1);
      if (next != highlighted_ && next >= painted_end_ - 1) {
        if (next == count - 1 && painted_end_ == count) {
          // Reaching the last item while it is already painted scrolls by just the overflow.
          // Example: painted bottom 340 and clip 100 to 300 add 40. Otherwise `tracked_y_` moves
          // one row below the first painted row's top.
          tracked_y_ += painted_bottom_ - clip_.height() - clip_.y();
        } else {
          tracked_y_ = first_painted_top_ + item_height_;
        }
        ScrollRectToVisible();
      }
      // The max keeps the highlight at 0 or above even when the count is 0.
      highlighted_ = std::max(next, 0);
    }
  } else {
    return false;
  }
  SchedulePaint();
  return true;
}

FixCategoryListView::FixCategoryListView(CategoryListDelegate* delegate)
    : header_height_(views::ScaleForScreen(25)),
      item_height_(views::ScaleForScreen(50)),
      delegate_(delegate) {}

// The first category has no header above it; each later one has its header just above its items.
// Example at scale 1 with 2 and 3 items: ItemsTop(1) = 100 + 25 = 125 and ItemsTop(2) = 125 + 150
// + 25 = 300.
int FixCategoryListView::ItemsTop(int index) const {
  int y = 0;
  for (int i = 0; i < index; ++i)
    y += (i > 0 ? header_height_ : 0) + item_height_ * static_cast<int>(categories_[i].items.size());
  return y + (index > 0 ? header_height_ : 0);
}

gfx::Size FixCategoryListView::GetPreferredSize() {
  // ItemsTop past the last category includes a trailing header, which is taken off. With the
  // example above the height is 275.
  return gfx::Size(ParentWidth(this), ItemsTop(static_cast<int>(categories_.size())) -
                                          (categories_.empty() ? 0 : header_height_));
}

void FixCategoryListView::Paint(gfx::Canvas* canvas) {
  first_category_ = first_item_ = first_item_top_ = last_category_ = last_end_ = -1;
  PaintBackground(canvas);
  clip_ = ClipBoundsOf(*canvas);
  if (clip_.y() >= 0) tracked_y_ = clip_.y();
  const int w = width();
  for (size_t c = 0; c < categories_.size(); ++c) {
    Category& category = categories_[c];
    const int top = ItemsTop(static_cast<int>(c));
    const int count = static_cast<int>(category.items.size());
    if (c > 0) {
      gfx::Rect header(0, top - header_height_, w, header_height_);
      // A category's header is drawn when it meets the clip. This runs before the break below, so
      // the header of the first category under the clip is still painted.
      if (header.Intersects(clip_)) {
        DrawThemedImageStretched(canvas, "contact_bar_bg", header);
        canvas->DrawStringInt(WideStringPrintf(u"%s(%d)", category.name, count), gfx::Font(),
                              0xFF000000, header.x() + 2, header.y(), header.width() - 2,
                              header.height());
      }
    }
    if (top >= clip_.bottom()) break;
    // The clip is shifted so that 0 is this category's first row; the rows RowsInArea reports are
    // the ones painted.
    PaintedRows rows = RowsInArea(clip_.y() - top, clip_.height(), item_height_, count);
    if (rows.first >= rows.end) continue;
    // The first and last categories with painted rows, and their row bounds, are kept for key
    // navigation.
    if (first_category_ < 0) {
      first_category_ = static_cast<int>(c);
      first_item_ = rows.first;
      first_item_top_ = top + rows.first * item_height_;
    }
    last_category_ = static_cast<int>(c);
    last_end_ = rows.end;
    for (int i = rows.first; i < rows.end; ++i) {
      CategoryItem& item = category.items[i];
      if (item.icon.empty() && delegate_) delegate_->OnItemIconMissing(category.id, item.value, &item);
      bool highlighted = highlighted_category_ == static_cast<int>(c) && highlighted_item_ == i;
      PaintItemRow(canvas, item, gfx::Rect(0, top + i * item_height_, w, item_height_),
                   highlighted ? "item_bg_over" : nullptr);
    }
  }
}

bool FixCategoryListView::OnMousePressed(const views::MouseEvent& event) {
  highlighted_item_ = -1;
  return DragTrackingView::OnMousePressed(event);
}

void FixCategoryListView::OnClick(const views::MouseEvent& event) {
  // Without a delegate clicks are ignored. A click on a header or below the last row matches no
  // category and does nothing.
  if (!delegate_) return;
  for (size_t c = 0; c < categories_.size(); ++c) {
    const int top = ItemsTop(static_cast<int>(c));
    const int count = static_cast<int>(categories_[c].items.size());
    if (event.y() >= top && event.y() < top + count * item_height_) {
      const int index = (event.y() - top) / item_height_;
      delegate_->OnItemClicked(categories_[c].id, categories_[c].items[index].value);
      return;
    }
  }
}

bool FixCategoryListView::OnKeyPressed(const views::KeyEvent& event) {
  const int count = static_cast<int>(categories_.size());
  auto size_of = [this](int c) { return static_cast<int>(categories_[c].items.size()); };
  int category = highlighted_category_;
  int item = highlighted_item_;
  if (event.GetKeyCode() == kVkUp) {
    // Unlike the other view, an Up with no highlight is left unhandled. Empty categories are
    // skipped, and at the first item of the first non-empty category the highlight stays put.
    if (highlighted_item_ < 0) return false;
    if (item > 0) {
      --item;
    } else {
      int previous = category - 1;
      while (previous >= 0 && size_of(previous) == 0) --previous;
      if (previous >= 0) {
        category = previous;
        item = size_of(previous) - 1;
      }
    }
    if (category < first_category_ || (category == first_category_ && item < first_item_)) {
      // When the new row lies above the first painted row, `tracked_y_` goes one row higher. It
      // goes a header higher still when the move crossed into another category.
      tracked_y_ = first_item_top_ - item_height_ -
                   (category != highlighted_category_ ? header_height_ : 0);
      SchedulePaint();
      ScrollRectToVisible();
    }
  } else if (event.GetKeyCode() == kVkDown) {
    if (highlighted_item_ < 0) {
      if (first_category_ < 0) return false;
      category = first_category_;
      // The first Down highlights the first painted row without scrolling, since the scroll test
      // below needs an existing highlight.
      item = first_item_;
    } else if (item + 1 < size_of(category)) {
      ++item;
    } else {
      int next = category + 1;
      while (next < count && size_of(next) == 0) ++next;
      if (next < count) {
        category = next;
        item = 0;
      }
    }
    // The view scrolls one row when the highlight reaches the last painted row and part of the
    // view still lies below the clip.
    if (highlighted_item_ >= 0 && category == last_category_ && item >= last_end_ - 1 &&
        clip_.bottom() < height()) {
      tracked_y_ = first_item_top_ + item_height_;
      SchedulePaint();
      ScrollRectToVisible();
    }
  } else {
    return false;
  }
  // The highlight is stored only now, because the scroll checks above compare against the old
  // category.
  highlighted_category_ = category;
  highlighted_item_ = item;
  SchedulePaint();
  return true;
}

}  // namespace layout
