// Layout elements of the kinetic scroll view and the list views.
#include <tinyxml.h>

#include "layout/draggable_view_ex.h"
#include "layout/element_table.h"
#include "layout/list_view.h"
#include "layout/list_view_ex.h"
#include "layout/m_list_view.h"
#include "layout/multi_choice_list_view.h"
#include "layout/suffix_list_view.h"
#include "layout/xml_values.h"

namespace layout {

// Installs the parser's drag listener only when it has one. Shows the scroll bar when IsTrue
// accepts the "show_scroll" attribute.
views::View* BuildDraggableViewEx(ConfigParser* parser, const TiXmlElement* element) {
  auto* view = new DraggableViewEx;
  if (parser->drag_view_listener) view->set_listener(parser->drag_view_listener);
  view->set_show_scroll_bar(IsTrue(element->Attribute("show_scroll")));
  return view;
}

// The parser's list_view_listener is passed on unconditionally, unlike the check DraggableViewEx
// gets.
views::View* BuildListView(ConfigParser* parser, const TiXmlElement* /*element*/) {
  auto* view = new ListView;
  view->set_listener(parser->list_view_listener);
  return view;
}

views::View* BuildSuffixListView(ConfigParser* /*parser*/, const TiXmlElement* /*element*/) {
  return new SuffixListView;
}

views::View* BuildMultiChoiceListView(ConfigParser* /*parser*/, const TiXmlElement* /*element*/) {
  return new MultiChoiceListView;
}

// MListView takes the drag view listener, not list_view_listener, and also sets it
// unconditionally.
views::View* BuildMListView(ConfigParser* parser, const TiXmlElement* /*element*/) {
  auto* view = new MListView;
  view->set_listener(parser->drag_view_listener);
  return view;
}

views::View* BuildListViewEx(ConfigParser* /*parser*/, const TiXmlElement* element) {
  auto* view = new ListViewEx;
  // Only an "item_height" attribute that is present is read, through ReadScaledNumber. Otherwise
  // set_item_height is never called and the view keeps its own value.
  if (const char* height = element->Attribute("item_height"))
    view->set_item_height(ReadScaledNumber(height));
  return view;
}

}  // namespace layout
