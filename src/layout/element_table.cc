/*
 * Maps each layout element name to the function that builds its view and to how its child elements
 * are handled. Lookups scan the fixed table in order and compare names exactly, so the first entry
 * with a given name wins. The whole table can also be listed, in the same order, for code that
 * must cover every element.
 */
#include "layout/element_table.h"

#include <cstring>

namespace layout {

namespace {

// In the third field, kNoChildViews marks elements whose children are not built as child views.
// Only "button" and "view" (kLayoutNone) and "draggableviewex" (kLayoutVertical) give a default
// layout kind for their child views.
const ElementEntry kElements[] = {
    {"button", BuildButton, kLayoutNone},
    {"imagebutton", BuildImageButton, ElementEntry::kNoChildViews},
    {"doubletextbutton", BuildDoubleTextButton, ElementEntry::kNoChildViews},
    {"label", BuildLabel, ElementEntry::kNoChildViews},
    {"richlabel", BuildRichLabel, ElementEntry::kNoChildViews},
    {"imageview", BuildImageView, ElementEntry::kNoChildViews},
    {"draggableviewex", BuildDraggableViewEx, kLayoutVertical},
    {"categorylistview", BuildCategoryListView, ElementEntry::kNoChildViews},
    {"fixcategorylistview", BuildFixCategoryListView, ElementEntry::kNoChildViews},
    {"textfield", BuildTextfield, ElementEntry::kNoChildViews},
    {"listview", BuildListView, ElementEntry::kNoChildViews},
    {"mlistview", BuildMListView, ElementEntry::kNoChildViews},
    {"suffixlistview", BuildSuffixListView, ElementEntry::kNoChildViews},
    {"multichoicelistview", BuildMultiChoiceListView, ElementEntry::kNoChildViews},
    {"listviewex", BuildListViewEx, ElementEntry::kNoChildViews},
    {"selectablelistview", BuildSelectableListView, ElementEntry::kNoChildViews},
    {"groupview", BuildGroupView, ElementEntry::kNoChildViews},
    {"progressview", BuildProgressView, ElementEntry::kNoChildViews},
    {"view", BuildView, kLayoutNone},
    {"halobutton", BuildHaloButton, ElementEntry::kNoChildViews},
    {"loadingview", BuildLoadingView, ElementEntry::kNoChildViews},
    {"tabbar", BuildTabBar, ElementEntry::kNoChildViews},
    {"longpressbutton", BuildLongPressButton, ElementEntry::kNoChildViews},
    {"sliderview", BuildSliderView, ElementEntry::kNoChildViews},
    {"textview", BuildTextView, ElementEntry::kNoChildViews},
};

}  // namespace

const ElementEntry* FindElement(const char* name) {
  for (const ElementEntry& entry : kElements) {
    // The match is exact and case-sensitive; an unknown name gets null.
    if (std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

const ElementEntry* AllElements(size_t* count) {
  *count = sizeof(kElements) / sizeof(kElements[0]);
  return kElements;
}

}  // namespace layout
