/*
 * Tests the 16-bit device directly and through PlatformCanvas. The cases cover sizing, pixel
 * format and the pixels shared by kit and GDI drawing, and the process-wide reference on the
 * newest device. They also cover DrawToHDC's copying and DC lifetime, how the kit's clip reaches
 * GDI, and the rectangle translation helper. A few colour and region conversions from skia_utils
 * are checked as well. Counts of GDI objects before and after a call show which handles it leaves
 * behind.
 */
#include "app/gfx/bitmap_platform_device.h"

#include <gtest/gtest.h>

#include "app/gfx/platform_canvas.h"
#include "app/gfx/skia_utils.h"

namespace skia {

namespace {

BitmapPlatformDevice& TopDevice(PlatformCanvas& canvas) {
  // The canvases in these tests draw onto a BitmapPlatformDevice, so this cast reaches the
  // device-only methods.
  return static_cast<BitmapPlatformDevice&>(canvas.getTopPlatformDevice());
}

}  // namespace

TEST(BitmapPlatformDeviceTest, ZeroSizedRequestsMakeOnePixel) {
  for (auto size : {std::make_pair(0, 5), std::make_pair(5, 0)}) {
    BitmapPlatformDevice* device =
        BitmapPlatformDevice::CreateWithScreenDC(size.first, size.second, true, nullptr);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(1, device->width());
    EXPECT_EQ(1, device->height());
    EXPECT_FALSE(device->IsVectorial());
    // CreateWithScreenDC handed out one reference. Dropping it leaves only the process-wide one.
    device->unref();
  }
}

TEST(BitmapPlatformDeviceTest, SurfaceIsATopDown565SectionAndNonOpaqueStartsZero) {
  PlatformCanvas canvas(7, 3, false);
  const SkBitmap& bitmap = TopDevice(canvas).accessBitmap(false);
  EXPECT_EQ(SkBitmap::kRGB_565_Config, bitmap.config());
  EXPECT_EQ(16u, bitmap.rowBytes());  // (7 × 2 + 3) & ~3
  EXPECT_TRUE(bitmap.isOpaque());
  // The non-opaque canvas has no shared section, so Create erased every pixel to zero.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(0, *bitmap.getAddr16(x, y));
  // Kit drawing and GDI drawing land in the same pixels.
  SkPaint paint;
  paint.setColor(SK_ColorWHITE);
  // A white 1×1 square goes in through the kit at (0, 0), and another through GDI's FillRect at
  // (6, 2). Both read back as 0xFFFF in the same bitmap.
  canvas.drawRect(SkRect::MakeLTRB(0, 0, 1, 1), paint);
  HDC dc = canvas.BeginPlatformPaint();
  RECT r{6, 2, 7, 3};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  canvas.EndPlatformPaint();
  EXPECT_EQ(0xFFFF, *bitmap.getAddr16(0, 0));
  EXPECT_EQ(0xFFFF, *bitmap.getAddr16(6, 2));
  // MakeOpaque changes nothing on a 16-bit device.
  TopDevice(canvas).MakeOpaque(0, 0, 7, 3);
  // Pixel (1, 1) was never drawn, so it is still 0.
  EXPECT_EQ(0, *bitmap.getAddr16(1, 1));
}

TEST(BitmapPlatformDeviceTest, MostRecentDeviceOutlivesItsCanvasUntilTheNextOne) {
  BitmapPlatformDevice* first;
  {
    PlatformCanvas canvas(4, 4, true);
    first = &TopDevice(canvas);
    EXPECT_EQ(first, BitmapPlatformDevice::MostRecentDevice());
    // There are two references: the canvas's and the process-wide one.
    EXPECT_EQ(2, first->getRefCnt());
  }
  EXPECT_EQ(first, BitmapPlatformDevice::MostRecentDevice());
  // The canvas has released its reference; the process-wide one keeps the device alive.
  EXPECT_EQ(1, first->getRefCnt());
  int objects = platform::GdiObjectCount();
  // Creating the next device drops the old device's last reference, which frees its section while
  // the new section is made, so the GDI object count is unchanged.
  PlatformCanvas next(4, 4, true);
  EXPECT_EQ(&TopDevice(next), BitmapPlatformDevice::MostRecentDevice());
  // The old device and its section went; the new one's came.
  EXPECT_EQ(objects, platform::GdiObjectCount());
}

TEST(BitmapPlatformDeviceTest, DrawToHDCCopiesAndLeavesNoDCItMade) {
  PlatformCanvas canvas(4, 2, true);
  canvas.drawColor(SK_ColorWHITE);
  uint16_t* bits = nullptr;
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } info = {{40, 4, -2, 1, 16, BI_BITFIELDS, 0, 1, 1, 0, 0}, {0xF800, 0x07E0, 0x001F}};
  HBITMAP target = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    reinterpret_cast<void**>(&bits), nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  int objects = platform::GdiObjectCount();
  TopDevice(canvas).DrawToHDC(dc, 0, 0, nullptr);
  // No memory DC existed beforehand, so DrawToHDC made one and deleted it, and the count is back
  // where it was.
  EXPECT_EQ(objects, platform::GdiObjectCount());
  EXPECT_EQ(0xFFFF, bits[0]);
  // With 4 pixels a row, bits[7] is the last pixel of the second row.
  EXPECT_EQ(0xFFFF, bits[7]);
  // With the memory DC already there, it stays; a source rectangle copies part.
  canvas.BeginPlatformPaint();
  canvas.drawColor(SK_ColorBLACK);
  RECT part{0, 0, 1, 1};
  TopDevice(canvas).DrawToHDC(dc, 3, 1, &part);
  // BeginPlatformPaint created the memory DC. DrawToHDC reused it and left it in place, which
  // accounts for the one extra object.
  EXPECT_EQ(objects + 1, platform::GdiObjectCount());
  // Only the source's top-left pixel, now black, lands at (3, 1), which is bits[7]. bits[6] keeps
  // the white from the first copy.
  EXPECT_EQ(0, bits[7]);
  EXPECT_EQ(0xFFFF, bits[6]);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
}

TEST(BitmapPlatformDeviceTest, GdiClipIsTheBoundsOfTheKitsClip) {
  PlatformCanvas canvas(20, 10, true);
  HDC dc = canvas.BeginPlatformPaint();
  RECT box;
  // With no clip set, GDI's clip is the whole 20×10 device.
  EXPECT_EQ(SIMPLEREGION, GetClipBox(dc, &box));
  EXPECT_EQ(20, box.right);
  SkPath two;
  two.addRect(SkRect::MakeLTRB(1, 1, 3, 3));
  two.addRect(SkRect::MakeLTRB(10, 5, 12, 8));
  canvas.clipPath(two);
  dc = canvas.BeginPlatformPaint();
  // Two separate rectangles reach GDI as one simple rectangle covering both, from (1, 1) to (12,
  // 8).
  EXPECT_EQ(SIMPLEREGION, GetClipBox(dc, &box));
  EXPECT_EQ(1, box.left);
  EXPECT_EQ(1, box.top);
  EXPECT_EQ(12, box.right);
  EXPECT_EQ(8, box.bottom);
  canvas.clipRect(SkRect::MakeLTRB(15, 0, 20, 10));
  dc = canvas.BeginPlatformPaint();
  // The new rectangle, x 15 to 20, misses those bounds (x 1 to 12), so the clip becomes empty.
  EXPECT_EQ(NULLREGION, GetClipBox(dc, &box));
}

TEST(BitmapPlatformDeviceTest, ANewMemoryDCGetsTheCurrentClip) {
  PlatformCanvas canvas(20, 10, true);
  canvas.clipRect(SkRect::MakeLTRB(2, 2, 5, 5));
  HDC target = CreateCompatibleDC(nullptr);
  // DrawToHDC makes and drops a memory DC; the next one must be clipped too.
  TopDevice(canvas).DrawToHDC(target, 0, 0, nullptr);
  HDC dc = canvas.BeginPlatformPaint();
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(2, box.left);
  EXPECT_EQ(5, box.right);
  DeleteDC(target);
}

TEST(BitmapPlatformDeviceTest, TranslationTruncatesTowardZero) {
  PlatformCanvas canvas(4, 4, true);
  canvas.translate(2.7f, -1.5f);
  RECT r{0, 0, 10, 10};
  TopDevice(canvas).OffsetRectByTranslation(&r);
  EXPECT_EQ(2, r.left);
  EXPECT_EQ(-1, r.top);
  // The right edge moves by 2 as well: 10 + 2 = 12.
  EXPECT_EQ(12, r.right);
}

TEST(BitmapPlatformDeviceTest, CanvasWithoutDeviceInitializesLater) {
  PlatformCanvas canvas;
  EXPECT_EQ(nullptr, canvas.getTopDevice());
  // With no device there is no DC to paint with.
  EXPECT_EQ(nullptr, canvas.BeginPlatformPaint());
  canvas.drawColor(SK_ColorWHITE);  // draws nothing, harmlessly
  EXPECT_TRUE(canvas.Initialize(3, 3, true));
  EXPECT_NE(nullptr, canvas.BeginPlatformPaint());
  EXPECT_FALSE(canvas.Initialize(3, 3, true, reinterpret_cast<HANDLE>(1)));
}

TEST(SkiaUtilsTest, ColourConversions) {
  EXPECT_EQ(0xFF223344u, COLORREFToSkColor(RGB(0x22, 0x33, 0x44)));
  // The COLORREF's top byte is ignored and alpha becomes 0xFF.
  EXPECT_EQ(0xFF223344u, COLORREFToSkColor(0x7F000000u | RGB(0x22, 0x33, 0x44)));
  // Converting back drops the alpha byte 0x11.
  EXPECT_EQ(RGB(0x22, 0x33, 0x44), SkColorToCOLORREF(0x11223344u));
  EXPECT_EQ(0xFFFFFFFFu, gfx::GetSysSkColor(COLOR_WINDOW));
  SkPath path;
  path.addRect(SkRect::MakeWH(5, 5));
  EXPECT_EQ(nullptr, gfx::CreateNativeRegionFromPath(path));
}

}  // namespace skia
