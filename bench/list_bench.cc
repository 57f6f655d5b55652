// One frame of a fling through a 10,000-row contact list on a 480x800
// screen: the pen moves the content 37 pixels (the recycling-free painted
// list inside the kinetic scroll view), and the whole scroll view is painted
// again, rows, avatars, text, separators and scroll bar. Its peer is copying
// the frame's bytes once with memcpy. The two run interleaved at random,
// repetition by repetition; the summary gives the ratio of each frame
// repetition's CPU time to the copy's of the same turn (min / median / max),
// with CPU and wall-clock times beside. The last frame is checked for its
// row separators and scroll bar, so a list that painted nothing cannot look
// fast.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "app/gfx/canvas.h"
#include "app/resource_bundle.h"
#include "app/themed_images.h"
#include "base/message_loop.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/draggable_view_ex.h"
#include "layout/layout_data.h"
#include "layout/list_model.h"
#include "layout/list_view.h"
#include "views/screen_metrics.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 800;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * 2 * kHeight;
constexpr int kRows = 10000;
constexpr int kStep = 37;
constexpr uint16_t kSeparator565 = 0x8C51;  // 0xFF888888
constexpr uint16_t kThumb565 = 0x3186;      // 0xFF303030

class ContactsModel : public layout::ListModel {
 public:
  ContactsModel() {
    avatar_.setConfig(SkBitmap::kARGB_8888_Config, 70, 70);
    avatar_.allocPixels();
    avatar_.eraseColor(0xFF64B5F6);
  }
  int GetCount() override { return kRows; }
  bool GetItems(int from, int to, std::vector<layout::ContactListItem>* items) override {
    static const char16_t kSurnames[] = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗";
    static const char16_t kGiven[] = u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀英华";
    if (from < 0 || to <= from || from >= kRows) return false;
    for (int i = from; i < to && i < kRows; ++i) {
      layout::ContactListItem item;
      item.display_name = {kSurnames[i % 20], kGiven[(i / 20) % 20], kGiven[(i * 7) % 20]};
      std::string number = "138" + std::to_string(10000000 + i * 7);
      item.detail.assign(number.begin(), number.end());
      if (i % 7 == 0) item.highlight_mask = u"???11111???";
      if (i % 3) item.avatar = avatar_;
      item.contact_id = i;
      items->push_back(item);
    }
    return true;
  }

 private:
  SkBitmap avatar_;
};

SkBitmap* ScrollBarImage(const std::u16string& name) {
  static SkBitmap image;
  if (name.compare(0, 10, u"scrollbar_") != 0) return nullptr;
  if (image.empty()) {
    image.setConfig(SkBitmap::kARGB_8888_Config, 8, 8);
    image.allocPixels();
    image.eraseColor(0xFF303030);
  }
  return &image;
}

views::MouseEvent Pen(views::Event::EventType type, int y) {
  return views::MouseEvent(type, kWidth / 2, y, views::Event::EF_LEFT_BUTTON_DOWN);
}

// What is wrong with the frame, or empty: every row that shows has its
// separator, and the scroll bar's thumb is drawn.
std::string CheckFrame(gfx::Canvas& canvas, int offset, int row) {
  const SkBitmap& frame = canvas.getTopPlatformDevice().accessBitmap(false);
  int separators = 0;
  for (int y = row - 1 - offset % row; y < kHeight; y += row)
    separators += *frame.getAddr16(kWidth - 30, y) == kSeparator565;
  if (separators < kHeight / row) return "rows are missing from the frame";
  int thumb = 0;
  for (int y = 0; y < kHeight; ++y) thumb += *frame.getAddr16(kWidth - 10, y) == kThumb565;
  if (thumb == 0) return "the scroll bar is not on the frame";
  int ink = 0;  // the names' colour, 0xFF1B1B1B
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ink += *frame.getAddr16(x, y) == 0x18C3;
  if (ink < 100 * (kHeight / row)) return "names are missing from the frame (no font?)";
  return std::string();
}

bool g_frame_wrong = false;

void FlingFrame(benchmark::State& state) {
  layout::DraggableViewEx scroll;
  scroll.set_show_scroll_bar(true);
  auto* list = new layout::ListView;
  auto* data = new layout::VerticalLayoutData;
  data->width = layout::LayoutData::kFillParent;
  list->SetLayoutData(data);
  scroll.AddChildView(list);
  scroll.SetBounds(0, 0, kWidth, kHeight);
  list->SetModel(new ContactsModel);
  scroll.ScrollBy(scroll.GetMaxScrollOffset() / 2);
  scroll.Layout();

  gfx::Canvas canvas(kWidth, kHeight, true);
  int y = kHeight - 10;
  scroll.OnGlobalMousePressed(Pen(views::Event::ET_MOUSE_PRESSED, y));
  for (auto _ : state) {
    // Up the screen and back again, so the offset stays mid-list.
    y = y - kStep < 10 ? kHeight - 10 : y - kStep;
    scroll.OnGlobalMouseDragged(Pen(views::Event::ET_MOUSE_DRAGGED, y));
    canvas.FillRectInt(0xFFFFFFFF, 0, 0, kWidth, kHeight);
    scroll.ProcessPaint(&canvas);
  }
  const std::string wrong = CheckFrame(canvas, scroll.scroll_offset(), list->row_height());
  if (!wrong.empty()) {
    g_frame_wrong = true;
    state.SkipWithError(wrong.c_str());
  }
  scroll.OnGlobalMouseReleased(Pen(views::Event::ET_MOUSE_RELEASED, y));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

void FrameMemcpy(benchmark::State& state) { bench::CopyFrame(state, kFrameBytes); }

BENCHMARK(FlingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameMemcpy)->Unit(benchmark::kMicrosecond);

void PrintRatios(const bench::SummaryReporter& report) {
  const std::vector<double> pairs = bench::PairedCpuRatios(report, "FlingFrame", "FrameMemcpy");
  if (pairs.empty()) return;
  const bench::Spread ratio = bench::SpreadOf(pairs);
  printf("FlingFrame: %.1f us CPU (%.1f us wall), memcpy of the frame: %.1f us CPU (%.1f us "
         "wall), medians; frame over memcpy CPU time, %zu interleaved pairs: %.2f/%.2f/%.2f "
         "(min/median/max)\n",
         report.cpu_seconds("FlingFrame") * 1e6, report.seconds("FlingFrame") * 1e6,
         report.cpu_seconds("FrameMemcpy") * 1e6, report.seconds("FrameMemcpy") * 1e6,
         pairs.size(), ratio.min, ratio.median, ratio.max);
  bench::PrintRatioLine({{"FlingFrame", ratio.median}});
}

}  // namespace

int main(int argc, char** argv) {
  views::InitScreenMetrics();
  ResourceBundle::InitSharedInstance(u"en-US");
  app::SetThemedImageSource(&ScrollBarImage);
  // The release at the end of each run starts a fling on the loop's timer.
  base::MessageLoopForUI loop;
  const int result = bench::RunInterleavedBenchmarks(argc, argv, 7, PrintRatios);
  return result != 0 ? result : (g_frame_wrong ? 1 : 0);
}
