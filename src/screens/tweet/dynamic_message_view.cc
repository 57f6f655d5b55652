/*
 * Draws one feed item by hand around a content area built from an embedded layout: the constructor
 * parses that layout and keeps its views, GetHeightForWidth and Layout size the scroll view "drag"
 * between the name line and the bottom bar, and Paint draws the avatar, bar, arrow, name, time and
 * counts over the children. The folded_ flag is shared by all three: a folded item is only its
 * header high, and OnClick flips it on an avatar tap and has the parent lay out again. Any other
 * tap, when the item has pictures, pushes an ImageListView onto the enclosing navigation view.
 */
#include "screens/tweet/dynamic_message_view.h"

#include <algorithm>
#include <string>

#include "app/gfx/canvas.h"
#include "base/logging.h"
#include "client/profile.h"
#include "client/zip_theme_provider.h"
#include "layout/config_parser.h"
#include "layout/custom_element.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "screens/msg/image_list_view.h"
#include "tweet/feed_time.h"
#include "views/event.h"
#include "views/screen_metrics.h"

namespace {

// Content area: a draggable scroll view holding the text (its height follows its width), a
// vertical box for pictures and a hidden loading indicator. The ids are looked up after parsing.
const char16_t kLayout[] =
    u"<root><draggableviewex id=\"drag\"><textview id=\"text\" layout_height=\"dependon_width\""
    u" layout_width=\"fill_parent\"/><view id=\"images\" layout=\"vertical\""
    u" layout_width=\"fill_parent\"></view><loadingview id=\"loading\" visible=\"false\""
    u" layout_width=\"fill_parent\" layout_alignment=\"center\"/></draggableviewex></root>";

// Size step added to the default font for the author's name line.
constexpr int kNameFontGrowth = 5;
constexpr SkColor kAvatarBarColor = 0xFF0DA7CD;
constexpr SkColor kNameColor = 0xFF2487C0;
constexpr SkColor kTextColor = 0xFF000000;
constexpr SkColor kCountColor = 0xFFFF0000;
constexpr SkColor kBottomBarColor = 0xFFE0F7FF;
constexpr SkColor kTagColor = 0xFF6DA100;
constexpr SkColor kTagTextColor = 0xFFFFFFFF;
constexpr SkScalar kTagCornerRadius = 5;

// Scales a design length in pixels to the current screen; every offset below goes through it.
int S(int n) { return views::ScaleForScreen(n); }

// std::to_string yields only ASCII digits and '-', so copying each char into a char16_t gives the
// same text, e.g. 12 -> u"12".
std::u16string Number(int32_t value) {
  std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

views::View* MakeDynamicMessageView() { return new DynamicMessageView; }

}  // namespace

void RegisterDynamicMessageElement() {
  // A function-local static is built once per process, so repeated calls register the element only
  // once.
  static layout::CustomElement element("DynamicMessageView", &MakeDynamicMessageView);
}

DynamicMessageView::DynamicMessageView()
    : name_font_(gfx::Font().DeriveFontBySize(kNameFontGrowth)), body_font_(gfx::Font()) {
  // The parser adds the layout's views as children of this view.
  layout::ConfigParser parser(this);
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    // On a parse failure all four view pointers stay null; the sizing code then treats the item as
    // folded.
    return;
  }
  drag_ = parser.GetViewById("drag");
  text_ = parser.GetViewById("text");
  images_ = parser.GetViewById("images");
  loading_ = parser.GetViewById("loading");
}

DynamicMessageView::~DynamicMessageView() = default;

// The height is S(35) of header and bottom bar plus the taller of the avatar area S(37) and name
// line plus content.
int DynamicMessageView::GetHeightForWidth(int width) {
  const int name_height = name_font_.GetHeight();
  if (folded_ || !drag_)
    return S(35) + std::max(S(37), name_height + body_font_.GetHeight());
  // The scroll view's preferred size at the content width, its bounds kept.
  const gfx::Rect bounds = drag_->GetBounds();
  // The content is S(62) narrower than the item; its preferred height is measured at that width,
  // then the old bounds come back so measuring leaves no trace.
  drag_->SetBounds(bounds.x(), bounds.y(), width - S(62), bounds.height());
  const int content_height = drag_->GetPreferredSize().height();
  drag_->SetBoundsRect(bounds);
  return S(35) + std::max(S(37), name_height + content_height);
}

void DynamicMessageView::Layout() {
  if (drag_) {
    // The scroll view starts S(52) from the left, right of the avatar, and just below the name
    // line. It reaches down to the top of the S(30) bottom bar.
    const int y = S(5) + name_font_.GetHeight();
    drag_->SetBounds(S(52), y, width() - S(57), height() - S(30) - y);
  }
  // Lays out the children inside the bounds set above.
  View::Layout();
}

void DynamicMessageView::Paint(gfx::Canvas* canvas) {
  // Children paint first, and everything drawn below goes on top of them.
  View::Paint(canvas);
  Profile* profile = Profile::GetInstance();
  const SkBitmap* avatar = &item_.author.avatar;
  // An item without its own avatar uses the profile's default, which may be null; then widths
  // count as 0 and no bitmap is drawn.
  if (avatar->isNull() || avatar->empty()) avatar = profile->GetDefaultAvatar();
  const int avatar_width = avatar ? avatar->width() : 0;
  const int avatar_height = avatar ? avatar->height() : 0;
  if (avatar) canvas->DrawBitmapInt(*avatar, S(5), S(5));
  // The bar is S(10) wide right of the avatar, from avatar_width + S(5) to avatar_width + S(15),
  // and as tall as the avatar.
  canvas->FillRectInt(kAvatarBarColor, avatar_width + S(5), S(5), S(10), avatar_height);
  if (ZipThemeProvider* theme = profile->GetThemeProvider()) {
    if (SkBitmap* arrow = theme->GetBitmapNamed(folded_ ? u"head_next" : u"head_unfold")) {
      // Centres the arrow on the bar: the bar's middle is avatar_width + S(10), so half the
      // arrow's width is subtracted. It is also centred on the avatar's height.
      canvas->DrawBitmapInt(*arrow, avatar_width - arrow->width() / 2 + S(10),
                            S(5) + (avatar_height - arrow->height()) / 2);
    }
  }
  canvas->DrawStringWithFlags(item_.author.realname, name_font_, kNameColor, S(52), S(3), width(),
                              name_font_.GetHeight(), gfx::Canvas::TEXT_ALIGN_LEFT);
  // The time is drawn right-aligned in a box ending S(5) before the right edge, so it shares the
  // top line with the name.
  canvas->DrawStringWithFlags(tweet::FormatFeedTime(item_.time), body_font_, kTextColor, 0, S(5),
                              width() - S(5), body_font_.GetHeight(),
                              gfx::Canvas::TEXT_ALIGN_RIGHT);
  canvas->FillRectInt(kBottomBarColor, 0, height() - S(30), width(), S(30));
  // Centres one text line in the S(30) bar: its middle is height() - S(15), minus half the line
  // height.
  PaintCounts(canvas, height() - body_font_.GetHeight() / 2 - S(15));
}

void DynamicMessageView::PaintCounts(gfx::Canvas* canvas, int y) {
  const int line_height = body_font_.GetHeight();
  const int flags = gfx::Canvas::TEXT_ALIGN_LEFT;
  const std::u16string comments = u"评论";
  const std::u16string comment_count = Number(item_.comment_count);
  const std::u16string likes = u"赞 " + Number(item_.like_count);
  // The label, count and likes text are laid out left to right from S(52), each S(2) after the
  // previous one.
  int x = S(52);
  const int comments_width = body_font_.GetStringWidth(comments);
  canvas->DrawStringWithFlags(comments, body_font_, kTextColor, x, y, comments_width, line_height,
                              flags);
  x += comments_width + S(2);
  const int count_width = body_font_.GetStringWidth(comment_count);
  canvas->DrawStringWithFlags(comment_count, body_font_, kCountColor, x, y, count_width,
                              line_height, flags);
  x += count_width + S(2);
  const int likes_width = body_font_.GetStringWidth(likes);
  canvas->DrawStringWithFlags(likes, body_font_, kTextColor, x, y, likes_width, line_height, flags);
  if (item_.tag.empty()) return;
  const int right = width() - S(5);
  // The tag box hugs the right edge: its text width plus S(6) padding, ending S(5) from the edge.
  // It never starts left of the likes text. At width 240, scale 1 and a tag 24 wide: left = 240 -
  // 11 - 24 = 205, right = 235.
  const int left = std::max(width() - S(6) - S(5) - body_font_.GetStringWidth(item_.tag),
                            x + likes_width + S(2));
  const int top = y - S(2);
  const int bottom = y + line_height + S(2);
  SkPaint fill;
  fill.setAntiAlias(true);
  fill.setColor(kTagColor);
  canvas->drawRoundRect(SkRect::MakeLTRB(SkIntToScalar(left), SkIntToScalar(top),
                                         SkIntToScalar(right), SkIntToScalar(bottom)),
                        kTagCornerRadius, kTagCornerRadius, fill);
  // The text is inset S(3) from the box's left, with room right - S(6) - left (24 in the example),
  // and is centred between top and bottom.
  canvas->DrawStringWithFlags(item_.tag, body_font_, kTagTextColor, left + S(3), top,
                              right - S(6) - left, bottom - top,
                              gfx::Canvas::TEXT_ALIGN_LEFT | gfx::Canvas::TEXT_VALIGN_MIDDLE);
}

void DynamicMessageView::OnClick(const views::MouseEvent& event) {
  // The avatar tap area is the square S(5)..S(47) by S(5)..S(37), edges included.
  if (event.x() >= S(5) && event.x() <= S(47) && event.y() >= S(5) && event.y() <= S(37)) {
    folded_ = !folded_;
    // The item's height depends on folded_, so the parent lays out and repaints again.
    if (views::View* parent = GetParent()) {
      parent->Layout();
      parent->SchedulePaint();
    }
    return;
  }
  // An item without pictures, or one outside any navigation view, ignores the tap.
  if (item_.images.empty()) return;
  layout::NavigationView* navigation = layout::FindNavigationView(this);
  if (!navigation) return;
  // An item not stored here has no image rows: its pictures come by URL.
  auto* pager = new ImageListView(item_.images, item_.id == 0);
  // When the push is refused, the pager is deleted here.
  if (!navigation->PushView(pager, true)) delete pager;
}
