// Layout elements of the layout engine's own small widgets.
#include <tinyxml.h>

#include "base/utf_string_conversions.h"
#include "layout/category_list_view.h"
#include "layout/element_table.h"
#include "layout/group_view.h"
#include "layout/long_press_button.h"
#include "layout/progress_view.h"
#include "layout/rich_label.h"
#include "layout/selectable_list_view.h"
#include "layout/slider_view.h"
#include "layout/tab_bar.h"
#include "layout/text_view.h"
#include "layout/themed_image.h"
#include "layout/xml_values.h"

namespace layout {

// The attribute's index in kAlignments is cast to RichLabel::Alignment, so the list relies on that
// enum's order. A missing or unknown value keeps the label's own alignment.
views::View* BuildRichLabel(ConfigParser* /*parser*/, const TiXmlElement* element) {
  auto* label = new RichLabel;
  static const char* const kAlignments[] = {"left", "center", "right", nullptr};
  int alignment = IndexOf(element->Attribute("alignment"), kAlignments);
  if (alignment >= 0) label->set_alignment(static_cast<RichLabel::Alignment>(alignment));
  return label;
}

// Uses the parser's group_view_delegate when one is set. Each <group> child adds one group, and
// that group's child elements become its cells in order. Other children of the element are
// ignored.
views::View* BuildGroupView(ConfigParser* parser, const TiXmlElement* element) {
  const char* id = element->Attribute("id");
  std::u16string name = id ? UTF8ToWide(id) : std::u16string();
  auto* view = parser->group_view_delegate ? new GroupView(parser->group_view_delegate, name)
                                           : new GroupView(name);
  for (const TiXmlElement* group = element->FirstChildElement("group"); group;
       group = group->NextSiblingElement("group")) {
    view->AddGroup();
    for (const TiXmlElement* cell = group->FirstChildElement(); cell;
         cell = cell->NextSiblingElement()) {
      views::View* cell_view = parser->CreateView(cell);
      // Elements that CreateView does not build are skipped, so they add no cell.
      if (!cell_view) continue;
      parser->ApplyCommonAttributes(cell, cell_view, kLayoutNone);
      const char* height = cell->Attribute("cell_height");
      // cell_height is scaled for the screen. Without it the cell gets 50, which is passed
      // unscaled.
      view->AddCell(cell_view, height ? ReadScaledNumber(height) : 50);
    }
  }
  return view;
}

views::View* BuildProgressView(ConfigParser* /*parser*/, const TiXmlElement* element) {
  auto* view = new ProgressView(IsTrue(element->Attribute("paint_background")));
  SkBitmap icon;
  // The name may come from a child element's text or from an attribute. A name with no themed
  // image leaves rotation_icon empty.
  if (const char* name = ChildOrAttribute(element, "rotation_icon")) {
    if (GetThemedImage(name, &icon)) view->rotation_icon = icon;
  }
  return view;
}

views::View* BuildLongPressButton(ConfigParser* parser, const TiXmlElement* element) {
  // Children of the element are not built into the button. Only the icon and the string id are
  // read from it.
  auto* button = new LongPressButton(parser->button_listener, std::u16string());
  SkBitmap icon;
  if (ReadThemedChild(element, "icon", &icon)) button->SetIcon(icon);
  ReadStringId(element, button);
  return button;
}

views::View* BuildSliderView(ConfigParser* parser, const TiXmlElement* /*element*/) {
  // The slider reports to whichever listener the parser holds in slider_listener, possibly null.
  return new SliderView(parser->slider_listener);
}

views::View* BuildTextView(ConfigParser* /*parser*/, const TiXmlElement* /*element*/) {
  return new TextView;
}

views::View* BuildTabBar(ConfigParser* parser, const TiXmlElement* element) {
  auto* bar = new TabBar(parser->tab_bar_delegate);
  gfx::Font font;
  // Font attributes count only when font_family, font_size or font_weight is present; otherwise
  // the bar keeps its font.
  if (ReadFont(element, &font)) bar->SetFont(font);
  // Only <item> children become tabs, in document order. A missing id or text stays empty, and an
  // image name with no themed image leaves that bitmap empty.
  for (const TiXmlElement* child = element->FirstChildElement("item"); child;
       child = child->NextSiblingElement("item")) {
    TabItem item;
    if (const char* id = child->Attribute("id")) item.id = UTF8ToWide(id);
    if (const char* text = ChildText(child, "text")) item.text = UTF8ToWide(text);
    ReadThemedChild(child, "icon", &item.icon);
    ReadThemedChild(child, "sel_icon", &item.selected_icon);
    ReadThemedChild(child, "sel_bg", &item.selected_background);
    bar->AddItem(item);
  }
  return bar;
}

views::View* BuildSelectableListView(ConfigParser* /*parser*/, const TiXmlElement* element) {
  // Single choice only when the attribute is exactly "true".
  return new SelectableListView(IsTrue(element->Attribute("single")));
}

views::View* BuildCategoryListView(ConfigParser* parser, const TiXmlElement* /*element*/) {
  // This and the fixed variant below take the same category_list_delegate slot.
  return new CategoryListView(parser->category_list_delegate);
}

views::View* BuildFixCategoryListView(ConfigParser* parser, const TiXmlElement* /*element*/) {
  return new FixCategoryListView(parser->category_list_delegate);
}

}  // namespace layout
