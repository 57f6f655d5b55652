// Painting a full 480×800 screen the way the views do: a fill, 20 bitmaps
// with alpha drawn by the kit, 30 lines of Chinese text drawn by GDI into
// the same device surface, then the surface copied onto the screen. Its
// limit is copying the frame's bytes once with memcpy; the ratio printed at
// the end is repaint time over that copy time.
//
// Measuring 1000 contact names (GetTextExtentExPointW) is compared with one
// 60 Hz frame (16.7 ms); its ratio is the share of the frame it takes.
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

const char16_t* const kLines[] = {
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

std::vector<SkBitmap> Icons() {
  std::vector<SkBitmap> icons;
  for (int i = 0; i < 20; ++i) {
    SkBitmap b;
    b.setConfig(SkBitmap::kARGB_8888_Config, 48, 48);
    b.allocPixels();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x)
        *b.getAddr32(x, y) = SkPreMultiplyARGB((x * 255) / 47, 200, (i * 12) & 0xFF, y * 5);
    icons.push_back(b);
  }
  return icons;
}

void Repaint(benchmark::State& state) {
  skia::PlatformCanvas canvas(kWidth, kHeight, true);
  std::vector<SkBitmap> icons = Icons();
  HFONT font = MakeFont();
  HDC screen = GetDC(nullptr);
  for (auto _ : state) {
    canvas.drawColor(SK_ColorWHITE);
    for (int i = 0; i < 20; ++i)
      canvas.drawBitmap(icons[i], SkIntToScalar(8 + (i % 2) * 240),
                        SkIntToScalar(8 + (i / 2) * 78));
    HDC dc = canvas.BeginPlatformPaint();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x33, 0x33, 0x33));
    for (int line = 0; line < 30; ++line) {
      RECT r{64, 4 + line * 26, kWidth - 8, 30 + line * 26};
      DrawTextW(dc, kLines[line % 8], -1, &r,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    canvas.EndPlatformPaint();
    canvas.getTopPlatformDevice().DrawToHDC(screen, 0, 0, nullptr);
  }
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

void FrameMemcpy(benchmark::State& state) {
  std::vector<uint8_t> src(kFrameBytes, 0x5A), dst(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kFrameBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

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

BENCHMARK(Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeasureNames)->Unit(benchmark::kMillisecond);

// Each measurement against its limit.
void PrintRatios(const bench::SummaryReporter& report) {
  double repaint = report.seconds("Repaint"), copy = report.seconds("FrameMemcpy");
  if (repaint > 0 && copy > 0)
    printf("Repaint: %.2f ms, memcpy of the frame: %.3f ms, ratio %.1f\n", repaint * 1e3,
           copy * 1e3, repaint / copy);
  double measure = report.seconds("MeasureNames");
  if (measure > 0)
    printf("MeasureNames: %.2f ms for 1000 names, share of a 60 Hz frame %.4f\n", measure * 1e3,
           measure / (1.0 / 60));
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, PrintRatios); }
