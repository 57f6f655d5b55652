// The layout elements that make views. Each entry names an element, the
// function that builds its view (with the element's own attributes and
// contents) and how its child elements are placed: not built at all, or
// built as child views by a default layout kind.
//
// Adding an element: one line in the table (element_table.cc) and its
// builder, declared here and defined beside the widget's other layout code.
#ifndef WUZO_LAYOUT_ELEMENT_TABLE_H_
#define WUZO_LAYOUT_ELEMENT_TABLE_H_

#include <cstddef>

#include "layout/config_parser.h"

namespace layout {

typedef views::View* (*ElementBuilder)(ConfigParser* parser, const TiXmlElement* element);

struct ElementEntry {
  // Children of the element are not views (or are read by the builder).
  static constexpr int kNoChildViews = -1;

  const char* name;
  ElementBuilder build;
  // kNoChildViews, or the LayoutKind that places the child views when the
  // element has no layout attribute.
  int children;
};

// The entry for element `name`, or null.
const ElementEntry* FindElement(const char* name);
// Every entry, in table order; `*count` becomes their number.
const ElementEntry* AllElements(size_t* count);

// Buttons are told apart by their layout id (`id`, child element or
// attribute), kept as the button's string id.
void ReadStringId(const TiXmlElement* element, views::Button* button);

// Builders of the toolkit's widgets (toolkit_elements.cc).
views::View* BuildButton(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildImageButton(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildDoubleTextButton(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildLabel(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildImageView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildTextfield(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildHaloButton(ConfigParser* parser, const TiXmlElement* element);

// The program's own widgets, each beside its widget.
views::View* BuildLoadingView(ConfigParser* parser, const TiXmlElement* element);  // loading_view.cc

// Builders of the small widgets, grouped and text views (widget_elements.cc).
views::View* BuildRichLabel(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildGroupView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildProgressView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildLongPressButton(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildSliderView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildTextView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildTabBar(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildSelectableListView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildCategoryListView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildFixCategoryListView(ConfigParser* parser, const TiXmlElement* element);

// Builders of the kinetic scroll view and the lists (scroll_list_elements.cc).
views::View* BuildDraggableViewEx(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildListView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildSuffixListView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildMultiChoiceListView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildMListView(ConfigParser* parser, const TiXmlElement* element);
views::View* BuildListViewEx(ConfigParser* parser, const TiXmlElement* element);

}  // namespace layout

#endif  // WUZO_LAYOUT_ELEMENT_TABLE_H_
