/*
 * Parses RichLabel markup into runs, measuring each run once when the markup is set, and paints
 * the runs left to right from one start point given by the alignment. GetPreferredSize sums the
 * stored widths and takes the tallest height. Paint uses that size both to place the line and as
 * every run's box.
 */
#include "layout/rich_label.h"

#include <tinyxml.h>

#include <algorithm>

#include "app/gfx/canvas.h"
#include "base/logging.h"
#include "base/sys_string_conversions.h"
#include "base/utf_string_conversions.h"
#include "layout/xml_values.h"

namespace layout {

void RichLabel::SetMarkup(const std::u16string& markup) {
  runs_.clear();
  TiXmlDocument document;
  // Wrapping the markup in root tags lets several top-level text elements parse as one document.
  document.Parse(SysWideToUTF8(u"<root>" + markup + u"</root>").c_str(), nullptr,
                 TIXML_ENCODING_UTF8);
  if (document.Error() || !document.RootElement()) {
    LOG(ERROR) << "parse xml fail error:" << document.ErrorDesc();
  } else {
    for (const TiXmlElement* element = document.RootElement()->FirstChildElement("text"); element;
         element = element->NextSiblingElement("text")) {
      Run run;
      const char* text = element->GetText();
      run.text = text ? UTF8ToWide(text) : std::u16string();
      if (const char* color = element->Attribute("font_color")) run.color = ReadColor(color);
      ReadFont(element, &run.font);
      // run.width is both the limit passed to SizeStringInt and the measured width it returns. The
      // largest int sets no practical limit.
      run.width = 2147483647;
      gfx::Canvas::SizeStringInt(run.text, run.font, &run.width, &run.height, 0);
      runs_.push_back(std::move(run));
    }
  }
  SchedulePaint();
}

gfx::Size RichLabel::GetPreferredSize() {
  int width = 0, height = 0;
  for (const Run& run : runs_) {
    width += run.width;
    height = std::max(height, run.height);
  }
  return gfx::Size(width, height);
}

void RichLabel::Paint(gfx::Canvas* canvas) {
  PaintBackground(canvas);
  gfx::Size size = GetPreferredSize();
  int y = (height() - size.height()) / 2;
  int x = 0;
  if (alignment_ == kCenter) x = (width() - size.width()) / 2;
  if (alignment_ == kRight) x = width() - size.width();
  for (const Run& run : runs_) {
    canvas->DrawStringWithFlags(run.text, run.font, run.color, x, y, size.width(), size.height(),
                                gfx::Canvas::TEXT_ALIGN_LEFT | gfx::Canvas::TEXT_VALIGN_BOTTOM);
    x += run.width;
  }
}

}  // namespace layout
