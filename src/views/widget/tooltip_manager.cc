/*
 * Fits tooltip text to the screen. GetMaxWidth takes its limit from the monitor nearest a point.
 * TrimTooltipToFit cuts the text to the length limit, splits it on the shared separator into at
 * most kMaxLines lines and elides each line to that width with the default font. It then joins the
 * lines again and reports the widest elided line and the line count.
 */
#include "views/widget/tooltip_manager.h"

#include <algorithm>
#include <vector>

#include "app/gfx/font.h"
#include "platform/user/window.h"

namespace views {

namespace {

// GetMaxWidth subtracts this from the monitor width, so a 1024-pixel monitor gives a limit of 994.
const int kMonitorMargin = 30;
const int kWidthWithoutMonitor = 800;

}  // namespace

const std::u16string& TooltipManager::GetLineSeparator() {
  // Never deleted, so the returned reference stays valid even while statics are being destroyed at
  // exit.
  static const std::u16string* separator = new std::u16string(u"\r\n");
  return *separator;
}

const gfx::Font& TooltipManager::GetDefaultFont() {
  static const gfx::Font* font = new gfx::Font();
  return *font;
}

int TooltipManager::GetMaxWidth(int x, int y) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
  // A failed lookup zeroes the info, so the width below comes out 0 and the 800 fallback is
  // returned.
  if (!monitor || !GetMonitorInfoW(monitor, &info)) info = MONITORINFO{};
  int width = info.rcMonitor.right - info.rcMonitor.left;
  return width ? width - kMonitorMargin : kWidthWithoutMonitor;
}

void TooltipManager::TrimTooltipToFit(std::u16string* text, int* width, int* line_count, int x,
                                      int y) {
  *width = 0;
  *line_count = 0;
  // The cut comes before splitting, so a separator beyond character 1024 is lost: 1500 x's
  // followed by "\r\nmore" give one line.
  if (text->size() > static_cast<size_t>(kMaxTooltipLength)) text->resize(kMaxTooltipLength);
  const int available_width = GetMaxWidth(x, y);
  const std::u16string& separator = GetLineSeparator();

  std::vector<std::u16string> lines;
  size_t start = 0;
  // Parts after the sixth are dropped: "1\r\n2…\r\n9" stops after pushing "6".
  while (static_cast<int>(lines.size()) < kMaxLines) {
    size_t end = text->find(separator, start);
    // For "a\r\n" the loop pushes "a", then finds no separator at start 3, which equals the size,
    // so it adds nothing. An empty text still yields one empty line.
    if (end == std::u16string::npos) {
      // The rest after the last separator; an empty rest after a separator
      // makes no line.
      if (start < text->size() || lines.empty()) lines.push_back(text->substr(start));
      break;
    }
    lines.push_back(text->substr(start, end - start));
    start = end + separator.size();
  }

  const gfx::Font& font = GetDefaultFont();
  std::u16string result;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line is elided on its own, and width keeps the largest measured width over the elided
    // lines.
    std::u16string line = gfx::ElideTextWithTrailingEllipsis(lines[i], font, available_width);
    *width = std::max(*width, font.GetStringWidth(line));
    if (i) result += separator;
    result += line;
  }
  *line_count = static_cast<int>(lines.size());
  *text = result;
}

}  // namespace views
