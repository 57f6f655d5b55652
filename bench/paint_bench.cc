// Painting a full 480×800 screen the way the views do: a fill, 20 bitmaps
// with alpha drawn by the kit, 30 lines of Chinese text drawn by GDI into
// the same device surface, then the surface copied onto the screen. Its
// limit is copying the frame's bytes once with memcpy: the repetitions of
// both run interleaved at random, and the summary gives the smallest, median
// and largest ratio of a repaint's CPU time to the copy's of the same turn
// (limit 6 at the median). The frame it timed is checked for its text and
// bitmaps, so a missing font or a skipped bitmap cannot look fast.
//
// Measuring 1000 contact names (GetTextExtentExPointW) is compared with one
// 60 Hz frame (16.7 ms): the share of the frame it takes, in percent.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "app/gfx/bitmap_platform_device.h"
#include "app/gfx/platform_canvas.h"
#include "platform/windows.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 800;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * 2 * kHeight;
constexpr int kIcons = 20;
constexpr int kIconSize = 48;
constexpr int kLines = 30;
constexpr int kLineHeight = 26;
constexpr int kTextLeft = 64;
constexpr COLORREF kTextColor = RGB(0x33, 0x33, 0x33);

const char16_t* const kTexts[] = {
    u"张伟 13800138000 北京市海淀区",
    u"王芳：明天下午三点开会，别忘了带资料。",
    u"李娜 分享了一张照片",
    u"刘洋 已读",
    u"陈静：好的，我们周末见！",
    u"杨磊 138 0013 8000",
    u"赵敏 更新了名片",
    u"黄强：文件已经发给你了，请查收。",
};

HFONT MakeFont() {
  LOGFONTW lf{};
  lf.lfHeight = -26;
  lf.lfWeight = FW_NORMAL;
  return CreateFontIndirectW(&lf);
}

// Icon `i`: alpha rises from 0 at its left column to 255 at its right one.
SkPMColor IconPixel(int i, int x, int y) {
  return SkPreMultiplyARGB((x * 255) / (kIconSize - 1), 200, (i * 12) & 0xFF, y * 5);
}

std::vector<SkBitmap> Icons() {
  std::vector<SkBitmap> icons;
  for (int i = 0; i < kIcons; ++i) {
    SkBitmap b;
    b.setConfig(SkBitmap::kARGB_8888_Config, kIconSize, kIconSize);
    b.allocPixels();
    for (int y = 0; y < kIconSize; ++y)
      for (int x = 0; x < kIconSize; ++x) *b.getAddr32(x, y) = IconPixel(i, x, y);
    icons.push_back(b);
  }
  return icons;
}

int IconLeft(int i) { return 8 + (i % 2) * 240; }
int IconTop(int i) { return 8 + (i / 2) * 78; }

uint16_t To565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// What is wrong with the frame, or empty. Icons in the left column (clear of
// the text) show white through their transparent edge and their own colour
// at their opaque one; every text line has solid glyph pixels.
std::string CheckFrame(const SkBitmap& frame) {
  for (int i = 0; i < kIcons; i += 2) {
    for (int y = 0; y < kIconSize; y += 7) {
      const uint16_t clear = *frame.getAddr16(IconLeft(i), IconTop(i) + y);
      const uint16_t opaque = *frame.getAddr16(IconLeft(i) + kIconSize - 1, IconTop(i) + y);
      if (clear != 0xFFFF || opaque != To565(200, (i * 12) & 0xFF, y * 5))
        return "bitmap " + std::to_string(i) + " is not on the frame";
    }
  }
  const uint16_t ink = To565(GetRValue(kTextColor), GetGValue(kTextColor), GetBValue(kTextColor));
  for (int line = 0; line < kLines; ++line) {
    int solid = 0;
    for (int y = 4 + line * kLineHeight; y < 30 + line * kLineHeight; ++y)
      for (int x = kTextLeft; x < kWidth - 8; ++x) solid += *frame.getAddr16(x, y) == ink;
    if (solid < 100) return "text line " + std::to_string(line) + " is missing (no font?)";
  }
  return std::string();
}

bool g_frame_wrong = false;

void Repaint(benchmark::State& state) {
  skia::PlatformCanvas canvas(kWidth, kHeight, true);
  std::vector<SkBitmap> icons = Icons();
  HFONT font = MakeFont();
  HDC screen = GetDC(nullptr);
  for (auto _ : state) {
    canvas.drawColor(SK_ColorWHITE);
    for (int i = 0; i < kIcons; ++i)
      canvas.drawBitmap(icons[i], SkIntToScalar(IconLeft(i)), SkIntToScalar(IconTop(i)));
    HDC dc = canvas.BeginPlatformPaint();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextColor);
    for (int line = 0; line < kLines; ++line) {
      RECT r{kTextLeft, 4 + line * kLineHeight, kWidth - 8, 30 + line * kLineHeight};
      DrawTextW(dc, kTexts[line % 8], -1, &r,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    canvas.EndPlatformPaint();
    canvas.getTopPlatformDevice().DrawToHDC(screen, 0, 0, nullptr);
  }
  const std::string wrong = CheckFrame(canvas.getTopPlatformDevice().accessBitmap(false));
  if (!wrong.empty()) {
    g_frame_wrong = true;
    state.SkipWithError(wrong.c_str());
  }
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

void FrameMemcpy(benchmark::State& state) { bench::CopyFrame(state, kFrameBytes); }

std::vector<std::u16string> ContactNames() {
  const char16_t surnames[] = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗";
  const char16_t given[] = u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀英华";
  std::vector<std::u16string> names;
  for (int i = 0; i < 1000; ++i) {
    std::u16string name;
    name += surnames[i % 20];
    name += given[(i / 20) % 20];
    if (i % 3) name += given[(i * 7) % 20];
    if (i % 10 == 0) name += u" (Work)";
    names.push_back(name);
  }
  return names;
}

void MeasureNames(benchmark::State& state) {
  std::vector<std::u16string> names = ContactNames();
  HFONT font = MakeFont();
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  int total = 0;
  for (auto _ : state) {
    for (const std::u16string& name : names) {
      SIZE size;
      GetTextExtentExPointW(dc, name.data(), static_cast<int>(name.size()), 0, nullptr, nullptr,
                            &size);
      total += size.cx;
    }
  }
  benchmark::DoNotOptimize(total);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
}

BENCHMARK(Repaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeasureNames)->Unit(benchmark::kMillisecond);

constexpr double kRepaintLimit = 6;

// Each measurement against its limit; the last line holds the ratios alone.
void PrintRatios(const bench::SummaryReporter& report) {
  std::vector<std::pair<std::string, double>> ratios;
  const std::vector<double> repaint_each = report.cpu_seconds_each("Repaint");
  const std::vector<double> copy_each = report.cpu_seconds_each("FrameMemcpy");
  // Each repaint against the copy of the same turn.
  const std::vector<double> pairs = bench::PairRatios(repaint_each, copy_each);
  if (!pairs.empty()) {
    const bench::Spread repaint = bench::SpreadOf(repaint_each);
    const bench::Spread copy = bench::SpreadOf(copy_each);
    const bench::Spread ratio = bench::SpreadOf(pairs);
    printf("480x800 frame, CPU time per frame in us (min/median/max):\n"
           "  repaint             %.1f/%.1f/%.1f\n"
           "  memcpy of the frame %.1f/%.1f/%.1f\n"
           "repaint / memcpy of the frame, %zu interleaved pairs: %.2f/%.2f/%.2f "
           "(min/median/max; limit %.0f); wall-clock medians %.1f us and %.1f us\n",
           repaint.min * 1e6, repaint.median * 1e6, repaint.max * 1e6, copy.min * 1e6,
           copy.median * 1e6, copy.max * 1e6, pairs.size(), ratio.min, ratio.median, ratio.max,
           kRepaintLimit, report.seconds("Repaint") * 1e6, report.seconds("FrameMemcpy") * 1e6);
    ratios.emplace_back("Repaint", ratio.median);
  }
  const double measure = report.cpu_seconds("MeasureNames");
  if (measure > 0) {
    const double percent = 100 * measure / (1.0 / 60);
    printf("MeasureNames: %.3f ms CPU for 1000 names, %.2f%% of a 60 Hz frame\n", measure * 1e3,
           percent);
    ratios.emplace_back("MeasureNamesFramePercent", percent);
  }
  bench::PrintRatioLine(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  const int result = bench::RunInterleavedBenchmarks(argc, argv, 15, PrintRatios);
  return result != 0 ? result : (g_frame_wrong ? 1 : 0);
}
