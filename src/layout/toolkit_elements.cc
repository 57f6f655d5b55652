// Layout elements of the toolkit's own widgets.
#include <tinyxml.h>

#include <cstring>

#include "base/utf_string_conversions.h"
#include "layout/element_table.h"
#include "layout/themed_image.h"
#include "layout/xml_values.h"
#include "views/controls/button/double_text_button.h"
#include "views/controls/button/halo_button.h"
#include "views/controls/button/image_button.h"
#include "views/controls/button/text_button.h"
#include "views/controls/button/text_button_border.h"
#include "views/controls/image_view.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"

namespace layout {

namespace {

// Indices are cast straight to the TextButton and Label alignment enums, so this order must match
// theirs. The null entry ends the list for IndexOf.
const char* const kTextAlignments[] = {"left", "center", "right", nullptr};

// Returns an empty string when the child is absent, so callers test ChildText first to tell an
// absent child from an empty one.
std::u16string WideChildText(const TiXmlElement* element, const char* name) {
  const char* text = ChildText(element, name);
  return text ? UTF8ToWide(text) : std::u16string();
}

// The eighteen-image frame named by the normal_folder and pushed_folder
// prefixes; null unless both are given. Images the theme lacks stay empty.
views::TextButtonBorder* ReadNinePartBorder(const TiXmlElement* element) {
  const char* normal = ChildText(element, "normal_folder");
  const char* pushed = ChildText(element, "pushed_folder");
  if (!normal || !pushed) return nullptr;
  // Parts are listed in row order: index i names the normal image and 9 + i names its pushed
  // counterpart. With folders "n" and "p", images[0] is "n_top_left" and images[9] is
  // "p_top_left_click".
  static const char* const kParts[] = {"_top_left",    "_top",    "_top_right",
                                       "_left",        "_center", "_right",
                                       "_bottom_left", "_bottom", "_bottom_right"};
  SkBitmap images[18];
  for (int i = 0; i < 9; ++i) {
    GetThemedImage(std::string(normal) + kParts[i], &images[i]);
    GetThemedImage(std::string(pushed) + kParts[i] + "_click", &images[9 + i]);
  }
  return views::TextButtonBorder::TextButtonBorderWithImages(images);
}

}  // namespace

void ReadStringId(const TiXmlElement* element, views::Button* button) {
  // The id is read from a child's text or from an attribute; without either, nothing is set here.
  if (const char* id = ChildOrAttribute(element, "id")) button->SetStringId(UTF8ToWide(id));
}

views::View* BuildButton(ConfigParser* parser, const TiXmlElement* element) {
  // Starts with empty text, and each property below is set only when its child or attribute is
  // present.
  auto* button = new views::TextButton(parser->button_listener, std::u16string());
  gfx::Font font;
  if (ReadFont(element, &font)) button->SetFont(font);
  if (ChildText(element, "text")) button->SetText(WideChildText(element, "text"));
  if (const char* color = element->Attribute("color")) button->SetColor(ReadColor(color));
  if (const char* color = element->Attribute("hover_color")) button->SetHoverColor(ReadColor(color));
  // Only a listed value, index 0 to 2, changes the alignment.
  int alignment = IndexOf(element->Attribute("alignment"), kTextAlignments);
  if (alignment >= 0) button->set_alignment(static_cast<views::TextButton::TextAlignment>(alignment));
  SkBitmap image;
  // Order matters: a *_color child is applied after the themed image and replaces that background.
  if (ReadThemedChild(element, "normal", &image)) button->SetNormalBackground(image);
  if (ReadThemedChild(element, "pushed", &image)) button->SetPushedBackground(image);
  if (const char* color = ChildText(element, "normal_color"))
    button->SetNormalBackground(MakeColorBitmap(ReadColor(color)));
  if (const char* color = ChildText(element, "pushed_color"))
    button->SetPushedBackground(MakeColorBitmap(ReadColor(color)));
  if (const char* color = ChildText(element, "disabled_color"))
    button->SetDisabledBackground(MakeColorBitmap(ReadColor(color)));
  // A border is set only when both folders are given, and the normal state is then marked as
  // having one too.
  if (views::TextButtonBorder* border = ReadNinePartBorder(element)) {
    button->SetBorder(border);
    button->SetNormalHasBorder(true);
  }
  if (ReadThemedChild(element, "icon", &image)) button->SetIcon(image);
  if (ReadThemedChild(element, "hover_icon", &image)) button->SetHoverIcon(image);
  if (ReadThemedChild(element, "disabled_icon", &image)) button->SetDisabledIcon(image);
  // The string id is what FindButtonById and ClippedIconButtons report.
  ReadStringId(element, button);
  return button;
}

views::View* BuildImageButton(ConfigParser* parser, const TiXmlElement* element) {
  auto* button = new views::ImageButton(parser->button_listener);
  // Maps each child element name to the button state whose image it supplies.
  struct {
    const char* name;
    views::StateButton::ButtonState state;
  } states[] = {{"normal", views::StateButton::STATE_NORMAL},
                {"hot", views::StateButton::STATE_HOT},
                {"pushed", views::StateButton::STATE_PUSHED}};
  for (const auto& state : states) {
    SkBitmap image;
    if (ReadThemedChild(element, state.name, &image)) button->SetImage(state.state, &image);
  }
  const char* horizontal = element->Attribute("horizontal_alignment");
  const char* vertical = element->Attribute("vertical_alignment");
  // Alignment is set only when both attributes are present; either one alone is ignored.
  if (horizontal && vertical) {
    // The index is cast to ImageButton::Alignment, so "center" and "middle" share index 1 and
    // "fill" is 3 on both axes.
    static const char* const kHorizontal[] = {"left", "center", "right", "fill", nullptr};
    static const char* const kVertical[] = {"top", "middle", "bottom", "fill", nullptr};
    // A new button aligns both ways to the leading edge; an unknown value keeps that.
    int h = IndexOf(horizontal, kHorizontal);
    int v = IndexOf(vertical, kVertical);
    button->SetImageAlignment(static_cast<views::ImageButton::Alignment>(h < 0 ? 0 : h),
                              static_cast<views::ImageButton::Alignment>(v < 0 ? 0 : v));
  }
  ReadStringId(element, button);
  return button;
}

// Unlike BuildButton, this reads no colors, icons or hover state, and its border does not mark the
// normal state.
views::View* BuildDoubleTextButton(ConfigParser* parser, const TiXmlElement* element) {
  auto* button =
      new views::DoubleTextButton(parser->button_listener, std::u16string(), std::u16string());
  gfx::Font font;
  if (ReadFont(element, &font)) button->SetFont(font);
  if (ChildText(element, "mastertext")) button->SetMasterText(WideChildText(element, "mastertext"));
  if (ChildText(element, "slavetext")) button->SetSlaveText(WideChildText(element, "slavetext"));
  SkBitmap image;
  if (ReadThemedChild(element, "normal", &image)) button->SetNormalBackground(image);
  if (ReadThemedChild(element, "pushed", &image)) button->SetPushedBackground(image);
  if (views::TextButtonBorder* border = ReadNinePartBorder(element)) button->SetBorder(border);
  ReadStringId(element, button);
  return button;
}

views::View* BuildLabel(ConfigParser* /*parser*/, const TiXmlElement* element) {
  auto* label = new views::Label;
  if (ChildText(element, "text")) label->SetText(WideChildText(element, "text"));
  // Multiline is only ever switched on; any value that IsTrue rejects keeps the default.
  if (IsTrue(element->Attribute("multiline"))) label->SetMultiLine(true);
  int alignment = IndexOf(element->Attribute("alignment"), kTextAlignments);
  if (alignment >= 0)
    label->SetHorizontalAlignment(static_cast<views::Label::Alignment>(alignment));
  // The alpha byte is forced to full, so a color read as 0x00336699 is used as 0xFF336699.
  if (const char* color = element->Attribute("font_color"))
    label->SetColor(ReadColor(color) | 0xFF000000u);
  gfx::Font font;
  if (ReadFont(element, &font)) label->SetFont(font);
  return label;
}

views::View* BuildImageView(ConfigParser* /*parser*/, const TiXmlElement* element) {
  auto* image_view = new views::ImageView;
  SkBitmap image;
  if (ReadThemedChild(element, "image", &image)) image_view->SetImage(image);
  // The image size is set only when both dimensions are given.
  const char* width = element->Attribute("image_width");
  const char* height = element->Attribute("image_height");
  if (width && height)
    image_view->SetImageSize(gfx::Size(ReadScaledNumber(width), ReadScaledNumber(height)));
  // Only "fill" is recognised on either axis; any other value keeps the view's default alignment.
  const char* kFill = "fill";
  const char* horizontal = element->Attribute("horizontal_alignment");
  if (horizontal && std::strcmp(horizontal, kFill) == 0)
    image_view->SetHorizontalAlignment(views::ImageView::FILL);
  const char* vertical = element->Attribute("vertical_alignment");
  if (vertical && std::strcmp(vertical, kFill) == 0)
    image_view->SetVerticalAlignment(views::ImageView::FILL);
  return image_view;
}

views::View* BuildTextfield(ConfigParser* /*parser*/, const TiXmlElement* element) {
  // Style flags are combined before construction because the Textfield takes them in its
  // constructor.
  int style = views::Textfield::STYLE_DEFAULT;
  if (IsTrue(element->Attribute("number"))) style |= views::Textfield::STYLE_NUMBER;
  if (IsTrue(element->Attribute("password"))) style |= views::Textfield::STYLE_PASSWORD;
  if (IsTrue(element->Attribute("multiline"))) style |= views::Textfield::STYLE_MULTILINE;
  auto* field = new views::Textfield(style);
  // The tip comes from a child or an attribute, and UpdateDisplayLabel follows so that the shown
  // label reflects it.
  if (const char* tip = ChildOrAttribute(element, "tip")) {
    field->SetTip(UTF8ToWide(tip));
    field->UpdateDisplayLabel();
  }
  const char* display_tip = element->Attribute("display_tip");
  // Only the exact string "false" hides the tip.
  if (display_tip && std::strcmp(display_tip, "false") == 0) field->SetDisplayTip(false);
  if (const char* max_count = element->Attribute("max_count"))
    field->SetMaxCount(ReadNumber(max_count));
  // When ReadBackground returns null, the default background stays.
  if (views::Background* background = ReadBackground(element->Attribute("unactive_background")))
    field->SetUnactiveBackground(background);
  return field;
}

// A plain container; the element's contents are not read.
views::View* BuildView(ConfigParser* /*parser*/, const TiXmlElement* /*element*/) {
  return new views::View;
}

// Reads only the icon and the string id.
views::View* BuildHaloButton(ConfigParser* parser, const TiXmlElement* element) {
  auto* button = new views::HaloButton(parser->button_listener, std::u16string());
  SkBitmap icon;
  if (ReadThemedChild(element, "icon", &icon)) button->SetIcon(icon);
  ReadStringId(element, button);
  return button;
}

}  // namespace layout
