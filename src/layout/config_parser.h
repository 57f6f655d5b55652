// ConfigParser: turns a screen's XML layout string into views. The root
// element (any name) describes the owner: its attributes apply to the owner
// and its child elements become the owner's children, recursively. Every
// view with an id is kept in an id map for the screen to fetch afterwards.
//
// A screen makes one parser on its stack with itself as owner, fills the
// listener slots its widgets need, calls Parse once and then GetViewById
// once per id it keeps. Nothing is owned by the parser: the views belong to
// the tree, the listeners to the screen. UI thread only.
//
// The elements a layout may use are in element_table.cc; a feed or other
// upper layer adds its own with a CustomElement (custom_element.h).
#ifndef WUZO_LAYOUT_CONFIG_PARSER_H_
#define WUZO_LAYOUT_CONFIG_PARSER_H_

#include <map>
#include <string>
#include <type_traits>

#include "views/controls/button/button.h"
#include "views/view.h"

class TiXmlElement;

namespace layout {

class CategoryListDelegate;
class DragViewListener;
class GroupViewDelegate;
class ListViewListener;
class SliderListener;
class TabBarDelegate;

// How a container places its children; it decides which layout record a
// child gets.
enum LayoutKind {
  kLayoutNone = 0,
  kLayoutFill = 1,
  kLayoutVertical = 2,
  kLayoutHorizontal = 3,
  kLayoutHorizontalGrid = 4,
  kLayoutGrid = 5,
  kLayoutRelative = 6,
};

class ConfigParser {
 public:
  // `owner` (not owned) receives the root element; its ButtonListener side,
  // when it has one, becomes the button listener.
  template <class Owner>
  explicit ConfigParser(Owner* owner) : owner_(owner) {
    if constexpr (std::is_base_of_v<views::ButtonListener, Owner>)
      button_listener = owner;
  }
  ConfigParser(const ConfigParser&) = delete;
  ConfigParser& operator=(const ConfigParser&) = delete;

  // Builds `layout` into the owner. Returns false, logging the XML error and
  // leaving the owner untouched, when the text does not parse; unknown
  // elements and values are skipped.
  bool Parse(const std::u16string& layout);

  // The last view built with `id`, or null.
  views::View* GetViewById(const std::string& id) const;

  // Listener slots, read by the elements that take them. None is owned.
  views::ButtonListener* button_listener = nullptr;
  GroupViewDelegate* group_view_delegate = nullptr;
  CategoryListDelegate* category_list_delegate = nullptr;
  ListViewListener* list_view_listener = nullptr;
  void* unused_slot = nullptr;
  TabBarDelegate* tab_bar_delegate = nullptr;
  DragViewListener* drag_view_listener = nullptr;
  SliderListener* slider_listener = nullptr;

  // For element builders:
  // Installs the layout that `element`'s "layout" attribute names on `view`
  // and builds `element`'s child elements into it; without a known layout
  // the children are placed by `default_kind` (nothing is installed).
  void BuildChildren(const TiXmlElement* element, views::View* view, LayoutKind default_kind);
  // The view for one element with its own attributes and children, or null
  // when the element makes no view. The common attributes are not applied.
  views::View* CreateView(const TiXmlElement* element);
  // Visibility, id, bounds, the layout record a `parent_kind` container
  // reads, background and border, in that order.
  void ApplyCommonAttributes(const TiXmlElement* element, views::View* view,
                             LayoutKind parent_kind);

 private:
  views::View* owner_;
  std::map<std::string, views::View*> id_map_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_CONFIG_PARSER_H_
