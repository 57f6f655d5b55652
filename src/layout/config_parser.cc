/*
 * Builds views from a layout given as XML text, parsed with TinyXML. Parse applies the root's
 * attributes to the owner and passes it to BuildChildren, which installs the layout named by the
 * "layout" attribute and turns each child element into a view through CreateView, which recurses
 * into that element's own children. Each child then gets its common attributes, with the
 * container's layout kind choosing which layout record ReadLayoutData gives it, and is added to
 * the container or to a grid helper. Views with an id land in id_map_ for GetViewById.
 */
#include "layout/config_parser.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/logging.h"
#include "base/sys_string_conversions.h"
#include "layout/custom_element.h"
#include "layout/element_table.h"
#include "layout/grid_setup.h"
#include "layout/horizontal_layout.h"
#include "layout/layout_data.h"
#include "layout/relative_layout.h"
#include "layout/vertical_layout.h"
#include "layout/xml_values.h"
#include "views/background.h"
#include "views/border.h"
#include "views/fill_layout.h"

namespace layout {

namespace {

// Keywords map to LayoutData's sentinel values; anything else is read as a scaled number.
int ReadWidthCode(const char* value) {
  if (std::strcmp(value, "fill_parent") == 0) return LayoutData::kFillParent;
  if (std::strcmp(value, "wrap_content") == 0) return LayoutData::kWrapContent;
  return ReadScaledNumber(value);
}

// Heights also accept dependon_width; widths do not.
int ReadHeightCode(const char* value) {
  if (std::strcmp(value, "dependon_width") == 0) return LayoutData::kDependOnWidth;
  return ReadWidthCode(value);
}

// The size and margin attributes every layout record shares.
void ReadSizeAndMargins(const TiXmlElement* element, LayoutData* data) {
  if (const char* value = element->Attribute("layout_width")) data->width = ReadWidthCode(value);
  if (const char* value = element->Attribute("layout_height")) data->height = ReadHeightCode(value);
  if (const char* value = element->Attribute("min_height")) {
    // min_height accepts fill_parent but not wrap_content, which goes to ReadScaledNumber.
    data->min_height = std::strcmp(value, "fill_parent") == 0 ? LayoutData::kFillParent
                                                              : ReadScaledNumber(value);
  }
  // Names paired with the fields they fill, so the four pads share one loop.
  struct {
    const char* name;
    int* field;
  } pads[] = {{"pad_left", &data->pad_left},
              {"pad_right", &data->pad_right},
              {"pad_top", &data->pad_top},
              {"pad_bottom", &data->pad_bottom}};
  for (const auto& pad : pads) {
    if (const char* value = element->Attribute(pad.name)) *pad.field = ReadScaledNumber(value);
  }
}

// The record a child of a `kind` container carries, or null for kinds that
// read none.
LayoutData* ReadLayoutData(const TiXmlElement* element, LayoutKind kind) {
  // Only vertical, horizontal_grid and relative containers give their children a record; fill,
  // horizontal, grid and kLayoutNone get null, so ApplyCommonAttributes sets none.
  if (kind == kLayoutVertical) {
    auto* data = new VerticalLayoutData;
    ReadSizeAndMargins(element, data);
    if (const char* value = element->Attribute("layout_weight")) data->weight = ReadFloat(value);
    static const char* const kAlignments[] = {"left", "center", "right", nullptr};
    int alignment = IndexOf(element->Attribute("layout_alignment"), kAlignments);
    // A negative index keeps the default; otherwise left, center and right store 0, 1 and 2.
    if (alignment >= 0) data->alignment = alignment;
    return data;
  }
  if (kind == kLayoutHorizontalGrid) {
    auto* data = new GridLayoutData;
    ReadSizeAndMargins(element, data);
    if (const char* value = element->Attribute("layout_weight")) data->weight = ReadFloat(value);
    return data;
  }
  if (kind == kLayoutRelative) {
    auto* data = new RelativeLayoutData;
    ReadSizeAndMargins(element, data);
    // Unlike the other attributes, each flag is assigned whether or not it is given.
    data->center_vertical = IsTrue(element->Attribute("center_vertical"));
    data->center_horizontal = IsTrue(element->Attribute("center_horizontal"));
    data->align_parent_bottom = IsTrue(element->Attribute("align_parent_bottom"));
    data->align_parent_top = IsTrue(element->Attribute("align_parent_top"));
    data->align_parent_left = IsTrue(element->Attribute("align_parent_left"));
    data->align_parent_right = IsTrue(element->Attribute("align_parent_right"));
    return data;
  }
  return nullptr;
}

views::Border* ReadBorder(const TiXmlElement* border) {
  // The order follows CreateSidedBorder's arguments, so a side's index picks its color slot; sides
  // not given stay 0.
  static const char* const kSides[] = {"top", "left", "bottom", "right", nullptr};
  SkColor colors[4] = {0, 0, 0, 0};
  for (const TiXmlElement* side = border->FirstChildElement(); side;
       side = side->NextSiblingElement()) {
    // A corner_radius child ends the scan with a rounded border, dropping any side colors already
    // read.
    if (std::strcmp(side->Value(), "corner_radius") == 0) return views::Border::CreateRoundedBorder();
    int index = IndexOf(side->Value(), kSides);
    // A repeated side overwrites the earlier color.
    if (index >= 0) colors[index] = ReadColor(side->Attribute("color"));
  }
  return views::Border::CreateSidedBorder(colors[0], colors[1], colors[2], colors[3]);
}

ColumnGridSpec ReadColumnGridSpec(const TiXmlElement* element) {
  ColumnGridSpec spec;
  spec.columns = ReadNumber(element->Attribute("column"));
  spec.column_pad = ReadScaledNumber(element->Attribute("column_pad"));
  spec.row_pad = ReadScaledNumber(element->Attribute("row_pad"));
  static const char* const kAlignments[] = {"leading", "center", "trailing", "fill", nullptr};
  int alignment = IndexOf(element->Attribute("horizontal_alignment"), kAlignments);
  // The cast needs GridLayout::Alignment to follow the order of kAlignments.
  if (alignment >= 0) spec.horizontal_alignment = static_cast<views::GridLayout::Alignment>(alignment);
  return spec;
}

}  // namespace

bool ConfigParser::Parse(const std::u16string& layout) {
  TiXmlDocument document;
  document.Parse(SysWideToUTF8(layout).c_str(), nullptr, TIXML_ENCODING_UTF8);
  // On an error nothing has been applied to the owner yet.
  if (document.Error()) {
    LOG(ERROR) << "parse xml fail error:" << document.ErrorDesc();
    return false;
  }
  const TiXmlElement* root = document.RootElement();
  if (!root) {
    // TinyXML accepts text without any element; there is nothing to build.
    LOG(ERROR) << "parse xml fail error:" << "no root element";
    return false;
  }
  // The root gets kLayoutNone, so the owner takes no layout record from it.
  ApplyCommonAttributes(root, owner_, kLayoutNone);
  BuildChildren(root, owner_, kLayoutNone);
  return true;
}

views::View* ConfigParser::GetViewById(const std::string& id) const {
  auto it = id_map_.find(id);
  return it == id_map_.end() ? nullptr : it->second;
}

void ConfigParser::BuildChildren(const TiXmlElement* element, views::View* view,
                                 LayoutKind default_kind) {
  LayoutKind kind = default_kind;
  std::unique_ptr<HorizontalGrid> horizontal_grid;
  std::unique_ptr<ColumnGrid> column_grid;
  static const char* const kLayouts[] = {"fill",          "vertical",    "horizontal",
                                         "horizontal_grid", "grid_layout", "relative",
                                         nullptr};
  // Adding 1 turns a list position into a LayoutKind: "fill" at 0 becomes kLayoutFill (1),
  // "relative" at 5 becomes kLayoutRelative (6); a missing or unknown name gives -1 + 1 = 0, the
  // default case, so nothing is installed and `kind` stays `default_kind`. The list must keep the
  // enum's order.
  switch (IndexOf(element->Attribute("layout"), kLayouts) + 1) {
    case kLayoutFill:
      view->SetLayoutManager(new views::FillLayout);
      kind = kLayoutFill;
      break;
    case kLayoutVertical:
      view->SetLayoutManager(new VerticalLayout);
      kind = kLayoutVertical;
      break;
    case kLayoutHorizontal:
      view->SetLayoutManager(new HorizontalLayout);
      kind = kLayoutHorizontal;
      break;
    case kLayoutHorizontalGrid:
      // The two grid kinds install no layout manager here; a helper collects the children and
      // lives until this function returns.
      horizontal_grid = std::make_unique<HorizontalGrid>(view);
      kind = kLayoutHorizontalGrid;
      break;
    case kLayoutGrid:
      column_grid = std::make_unique<ColumnGrid>(view, ReadColumnGridSpec(element));
      kind = kLayoutGrid;
      break;
    case kLayoutRelative:
      view->SetLayoutManager(new RelativeLayout);
      kind = kLayoutRelative;
      break;
    default:
      break;
  }

  for (const TiXmlElement* child = element->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    // CreateView builds the child's own subtree before its common attributes are applied.
    views::View* child_view = CreateView(child);
    // Property elements and unknown names make no view and are skipped.
    if (!child_view) continue;
    // The parent's `kind`, not the child's, picks the layout record the child reads.
    ApplyCommonAttributes(child, child_view, kind);
    if (horizontal_grid) {
      horizontal_grid->Add(child_view);
    } else if (column_grid) {
      column_grid->Add(child_view);
    } else {
      view->AddChildView(child_view);
    }
  }
}

views::View* ConfigParser::CreateView(const TiXmlElement* element) {
  const char* name = element->Value();
  // Lookup order: the element table, then the property names, then custom elements; anything else
  // makes nothing.
  if (const ElementEntry* entry = FindElement(name)) {
    views::View* view = entry->build(this, element);
    // A table entry's `children` value serves as the default layout kind for its children, unless
    // it is kNoChildViews.
    if (view && entry->children != ElementEntry::kNoChildViews)
      BuildChildren(element, view, static_cast<LayoutKind>(entry->children));
    return view;
  }
  // Property elements of the common attributes make no view.
  if (std::strcmp(name, "bound") == 0 || std::strcmp(name, "id") == 0 ||
      std::strcmp(name, "border") == 0) {
    return nullptr;
  }
  if (CustomElement::Factory factory = CustomElement::Find(name)) {
    views::View* view = factory();
    if (view) BuildChildren(element, view, kLayoutNone);
    return view;
  }
  return nullptr;
}

void ConfigParser::ApplyCommonAttributes(const TiXmlElement* element, views::View* view,
                                         LayoutKind parent_kind) {
  if (const char* visible = ChildOrAttribute(element, "visible")) view->SetVisible(IsTrue(visible));
  // A later view with the same id replaces the earlier one in the map.
  if (const char* id = ChildOrAttribute(element, "id")) id_map_[id] = view;
  if (const char* bound = ChildOrAttribute(element, "bound")) {
    int x = 0, y = 0, width = 0, height = 0;
    // Bounds need all four integers, as in "0,0,240,320"; fewer leave the bounds untouched.
    if (std::sscanf(bound, "%d,%d,%d,%d", &x, &y, &width, &height) == 4)
      view->SetBounds(x, y, width, height);
  }
  // Null for parents that read no record, leaving the view's layout data as it was.
  if (LayoutData* data = ReadLayoutData(element, parent_kind)) view->SetLayoutData(data);
  if (views::Background* background = ReadBackground(element->Attribute("background")))
    view->SetBackground(background);
  if (const TiXmlElement* border = element->FirstChildElement("border"))
    view->SetBorder(ReadBorder(border));
}

}  // namespace layout
