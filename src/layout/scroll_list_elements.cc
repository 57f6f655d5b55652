// Layout elements of the kinetic scroll view and the list views.
#include <tinyxml.h>

#include "layout/draggable_view_ex.h"
#include "layout/element_table.h"
#include "layout/xml_values.h"

namespace layout {

views::View* BuildDraggableViewEx(ConfigParser* parser, const TiXmlElement* element) {
  auto* view = new DraggableViewEx;
  if (parser->drag_view_listener) view->set_listener(parser->drag_view_listener);
  view->set_show_scroll_bar(IsTrue(element->Attribute("show_scroll")));
  return view;
}

}  // namespace layout
