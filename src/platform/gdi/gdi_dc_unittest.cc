/*
 * Tests device contexts through the public handle API. A helper builds top-down RGB565 DIB
 * sections, and a MemoryDC fixture selects one into a fresh memory DC, reads pixels back through
 * the padded row length and renders rows as '#'/'.' shapes. The cases cover DIB section creation
 * and refusal, the handles SelectObject displaces, leak-free cleanup, clipping for FillRect and
 * BitBlt, depth conversion and overlapping copies, surface DCs limited to a visible region, and DC
 * attribute and rectangle helpers. The table-driven BitBlt cases check every pixel against an
 * independent formula rather than fixed output.
 */
#include "platform/gdi/gdi_dc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_rect.h"

namespace {

// A header followed by the three BI_BITFIELDS channel masks, laid out the way a BITMAPINFO is read
// for bit-field formats.
struct Dib565Info {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

// A top-down RGB565 DIB section with the header the device surface uses.
HBITMAP Create565(int width, int height, uint16_t** bits) {
  // Rows round up to a multiple of 4 bytes: width 5 gives 10 bytes padded to 12, which the first
  // test checks as bmWidthBytes.
  int stride = (width * 2 + 3) & ~3;
  // The negative height makes the section top-down, so row 0 comes first in memory. The masks give
  // red 5 bits, green 6 and blue 5.
  Dib565Info info = {
      {40, width, -height, 1, 16, BI_BITFIELDS, static_cast<DWORD>(stride * height), 1, 1, 0, 0},
      {0xF800, 0x07E0, 0x001F}};
  void* pixels = nullptr;
  // A screen DC is borrowed only for this call and released straight away.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    &pixels, nullptr, 0);
  ReleaseDC(nullptr, screen);
  *bits = static_cast<uint16_t*>(pixels);
  return bitmap;
}

// A memory DC with a fresh 565 section selected.
struct MemoryDC {
  // Keeps the displaced default bitmap so the destructor can put it back.
  MemoryDC(int w, int h) : width(w) {
    bitmap = Create565(w, h, &bits);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  // Puts the old bitmap back before deleting the DC and the section, so every handle the
  // constructor made is gone; the leak check with GdiObjectCount relies on this.
  ~MemoryDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Pixels per row are the padded byte stride halved: width 5 gives (10+3)/2 = 6, already even,
  // which matches 12-byte rows. Width 6 gives 7, rounded down to 6.
  uint16_t At(int x, int y) const { return bits[y * ((width * 2 + 3) / 2 & ~1) + x]; }
  // Any nonzero pixel shows as '#', so shapes check coverage, not colour.
  std::string Shape(int h) const {
    std::string s;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < width; ++x) s += At(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  int width;
  uint16_t* bits = nullptr;
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

}  // namespace

// A 5×3 section reports its height as positive and 12-byte rows, and all 6 pixels per row × 3 rows
// must start at zero.
TEST(GdiDcTest, DibSectionDescribesItselfAndStartsZeroed) {
  uint16_t* bits = nullptr;
  HBITMAP bitmap = Create565(5, 3, &bits);
  ASSERT_NE(nullptr, bitmap);
  ASSERT_NE(nullptr, bits);
  BITMAP bm;
  ASSERT_EQ(static_cast<int>(sizeof(BITMAP)), GetObjectW(bitmap, sizeof(bm), &bm));
  EXPECT_EQ(5, bm.bmWidth);
  EXPECT_EQ(3, bm.bmHeight);
  EXPECT_EQ(12, bm.bmWidthBytes);
  EXPECT_EQ(16, bm.bmBitsPixel);
  EXPECT_EQ(bits, bm.bmBits);
  for (int i = 0; i < 6 * 3; ++i) EXPECT_EQ(0, bits[i]);
  EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(bitmap));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(GdiDcTest, DibSectionRefusesOtherFormats) {
  Dib565Info info = {{40, 4, -4, 1, 16, BI_RGB, 0, 1, 1, 0, 0}, {0, 0, 0}};
  // The out pointer starts non-null to show that a refused call resets it to null.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(nullptr, CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &bits, nullptr, 0));
  EXPECT_EQ(nullptr, bits);
  // A red mask other than RGB565's is refused, and so is a zero width.
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0x7C00;
  EXPECT_EQ(nullptr, CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &bits, nullptr, 0));
  info.header.biWidth = 0;
  EXPECT_EQ(nullptr, CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &bits, nullptr, 0));
}

TEST(GdiDcTest, SelectObjectReturnsWhatItDisplaced) {
  // Counts non-stock handles so the block can be checked for leaks.
  int before = platform::GdiObjectCount();
  {
    MemoryDC m(4, 4);
    EXPECT_NE(nullptr, m.old);
    // The displaced default bitmap is a stock object: deleting it is harmless.
    EXPECT_TRUE(DeleteObject(m.old));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old_brush = SelectObject(m.dc, brush);
    // A new memory DC starts with the stock white brush.
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), old_brush);
    EXPECT_EQ(brush, SelectObject(m.dc, old_brush));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(m.dc));
  }
  // Stock objects are not counted, so only the brush and the fixture's own handles had to be freed
  // for the count to match.
  EXPECT_EQ(before, platform::GdiObjectCount());
}

TEST(GdiDcTest, FillRectHonoursTheClipRegion) {
  MemoryDC m(6, 4);
  // Together, a and b form two separate rectangles, hence COMPLEXREGION.
  HRGN a = CreateRectRgn(0, 0, 2, 4);
  HRGN b = CreateRectRgn(4, 1, 6, 3);
  CombineRgn(a, a, b, RGN_OR);
  EXPECT_EQ(COMPLEXREGION, SelectClipRgn(m.dc, a));
  DeleteObject(a);  // the DC keeps its own copy
  DeleteObject(b);
  RECT box;
  EXPECT_EQ(COMPLEXREGION, GetClipBox(m.dc, &box));
  // The clip box spans both parts, out to b's right edge at 6.
  EXPECT_EQ(6, box.right);
  // The rectangle overhangs the surface on every side; only clipped pixels may change.
  RECT all{-5, -5, 50, 50};
  HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(1, FillRect(m.dc, &all, brush));
  EXPECT_EQ("##....\n##..##\n##..##\n##....\n", m.Shape(4));
  // The colour packs to 565 by dropping low bits: 0x12>>3 for red, 0x34>>2 for green, 0x56>>3 for
  // blue.
  EXPECT_EQ((0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3), m.At(0, 0));
  DeleteObject(brush);
  // With no clip selected, the effective clip is the whole 6×4 surface, one rectangle.
  EXPECT_EQ(SIMPLEREGION, SelectClipRgn(m.dc, nullptr));
  RECT one{3, 0, 4, 1};
  // A system colour index plus one acts as a brush; COLOR_WINDOW is white and is stored as 0xFFFF.
  FillRect(m.dc, &one, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  EXPECT_EQ(0xFFFF, m.At(3, 0));
}

TEST(GdiDcTest, EmptyClipRegionDrawsNothing) {
  MemoryDC m(3, 1);
  // A zero-size rectangle gives an empty region, so FillRect draws nothing.
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(NULLREGION, SelectClipRgn(m.dc, none));
  DeleteObject(none);
  RECT all{0, 0, 3, 1};
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ("...\n", m.Shape(1));
  // Intersecting an empty selected clip leaves it empty.
  EXPECT_EQ(NULLREGION, IntersectClipRect(m.dc, 0, 0, 3, 1));
}

TEST(GdiDcTest, BitBltClipsToDestinationClipAndSourceBounds) {
  // Each case holds the destination position and size, the source origin, the destination clip and
  // the expected shape when a white source is copied onto a zeroed destination. In the fourth case
  // the source starts at x=-1, so destination column 0 has no source pixel and stays empty.
  struct Case {
    int x, y, w, h, sx, sy;
    RECT clip;
    const char* shape;
  } cases[] = {
      {0, 0, 4, 3, 0, 0, {0, 0, 6, 3}, "####..\n####..\n####..\n"},
      {1, 1, 9, 9, 0, 0, {0, 0, 6, 3}, "......\n.#####\n.#####\n"},
      {0, 0, 6, 3, 2, 1, {0, 0, 6, 3}, "####..\n####..\n......\n"},
      {0, 0, 6, 3, -1, 0, {0, 0, 6, 3}, ".#####\n.#####\n.#####\n"},
      {0, 0, 6, 3, 0, 0, {2, 1, 3, 2}, "......\n..#...\n......\n"},
      {0, 0, 0, 3, 0, 0, {0, 0, 6, 3}, "......\n......\n......\n"},
  };
  for (const Case& c : cases) {
    // Fresh surfaces for each case, so no case sees another case's pixels.
    MemoryDC src(6, 3);
    RECT all{0, 0, 6, 3};
    FillRect(src.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    MemoryDC dst(6, 3);
    HRGN clip = CreateRectRgnIndirect(&c.clip);
    // The handle is deleted right after selection, relying on the DC's own copy.
    SelectClipRgn(dst.dc, clip);
    DeleteObject(clip);
    EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY));
    EXPECT_EQ(c.shape, dst.Shape(3))
        << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy;
  }
}

// Rows as wide as the surfaces (copied as one block) and narrower ones land
// pixel for pixel where they belong, whatever the row offset and clip.
TEST(GdiDcTest, BitBltOfWholeRowsMovesEachPixelToItsPlace) {
  // Full-width cases take BitBlt's single-block path. The 5-wide surface has padded rows and so
  // forces the per-row path. The other cases add row offsets, clips and overhangs.
  struct Case {
    int width, x, y, w, h, sx, sy;
    RECT clip;
  } cases[] = {
      {6, 0, 0, 6, 4, 0, 0, {0, 0, 6, 4}},  {6, 0, 1, 6, 2, 0, 2, {0, 0, 6, 4}},
      {6, 0, 0, 6, 4, 0, 1, {0, 0, 6, 4}},  {6, 0, 0, 6, 4, 0, 0, {0, 1, 6, 3}},
      {6, 0, 2, 6, 9, 0, 0, {0, 0, 6, 4}},  {5, 0, 0, 5, 4, 0, 1, {0, 0, 5, 4}},
      {6, 1, 0, 6, 4, 0, 0, {0, 0, 6, 4}},
  };
  for (const Case& c : cases) {
    const int kHeight = 4;
    MemoryDC src(c.width, kHeight), dst(c.width, kHeight);
    // The same padded row length in pixels as MemoryDC::At: 6 for both width 6 and width 5.
    const int row_pixels = (c.width * 2 + 3) / 4 * 2;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < c.width; ++x) src.bits[y * row_pixels + x] = 1 + y * 16 + x;
    HRGN clip = CreateRectRgnIndirect(&c.clip);
    SelectClipRgn(dst.dc, clip);
    DeleteObject(clip);
    EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // The source pixel that should land at (x,y).
        const int fx = x - c.x + c.sx, fy = y - c.y + c.sy;
        // A pixel is copied only when it lies inside the blit rectangle and the clip and its
        // source pixel lies inside the source surface; every other pixel must stay zero.
        const bool copied = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h &&
                            x >= c.clip.left && x < c.clip.right && y >= c.clip.top &&
                            y < c.clip.bottom && fx >= 0 && fx < c.width && fy >= 0 &&
                            fy < kHeight;
        EXPECT_EQ(copied ? 1 + fy * 16 + fx : 0, dst.At(x, y))
            << "width " << c.width << ", " << c.w << "x" << c.h << " at " << c.x << "," << c.y
            << " from " << c.sx << "," << c.sy << ": pixel " << x << "," << y;
      }
    }
  }
}

TEST(GdiDcTest, BitBltBetweenDepthsAndWithinOneSurface) {
  MemoryDC m(4, 2);
  struct {
    BITMAPINFOHEADER header;
  } info = {{40, 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0}};
  void* bits = nullptr;
  HBITMAP dib32 = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ASSERT_NE(nullptr, dib32);
  // In the 0x00RRGGBB layout CopyRun unpacks, this is red 0xFF, green 0x80, blue 0x40.
  static_cast<uint32_t*>(bits)[0] = 0x00FF8040;
  static_cast<uint32_t*>(bits)[1] = 0x00FFFFFF;
  HDC dc32 = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc32, dib32);
  EXPECT_TRUE(BitBlt(m.dc, 0, 0, 2, 1, dc32, 0, 0, SRCCOPY));
  EXPECT_EQ(platform::PackRgb565(0xFF, 0x80, 0x40), m.At(0, 0));
  EXPECT_EQ(0xFFFF, m.At(1, 0));
  // Overlapping copy inside one surface shifts the pixels right.
  EXPECT_TRUE(BitBlt(m.dc, 1, 0, 3, 1, m.dc, 0, 0, SRCCOPY));
  // Pixel 0 moved to 1 and pixel 1 to 2, with neither overwritten before it was read.
  EXPECT_EQ(platform::PackRgb565(0xFF, 0x80, 0x40), m.At(1, 0));
  EXPECT_EQ(0xFFFF, m.At(2, 0));
  // And back into 32 bits: white widens to white.
  EXPECT_TRUE(BitBlt(dc32, 0, 0, 2, 1, m.dc, 1, 0, SRCCOPY));
  EXPECT_EQ(0xFFFFFFFFu, static_cast<uint32_t*>(bits)[1]);
  // Any raster operation other than SRCCOPY fails.
  EXPECT_FALSE(BitBlt(m.dc, 0, 0, 1, 1, dc32, 0, 0, 0x00EE0086));
  SelectObject(dc32, old);
  DeleteDC(dc32);
  DeleteObject(dib32);
}

TEST(GdiDcTest, SurfaceDCsAreLimitedToTheirVisibleRegion) {
  // The test owns the pixel memory and the surface only points at it; rows are 4 pixels × 2 bytes
  // = 8.
  std::vector<uint16_t> pixels(4 * 2, 0);
  platform::Surface s;
  s.bits = reinterpret_cast<uint8_t*>(pixels.data());
  s.width = 4;
  s.height = 2;
  s.stride = 8;
  // Only columns 1 and 2 are visible.
  platform::GdiRegion visible(RECT{1, 0, 3, 2});
  HDC dc = platform::CreateSurfaceDC(s, &visible);
  ASSERT_NE(nullptr, dc);
  RECT all{0, 0, 4, 2};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // pixels[0] and [7] are columns 0 and 3, outside the visible region; [1] and [6] are columns 1
  // and 2, inside it.
  EXPECT_EQ(0, pixels[0]);
  EXPECT_EQ(0xFFFF, pixels[1]);
  EXPECT_EQ(0xFFFF, pixels[6]);
  EXPECT_EQ(0, pixels[7]);
  // With no window, ReleaseDC unregisters a CreateSurfaceDC handle and returns 1.
  EXPECT_EQ(1, ReleaseDC(nullptr, dc));
  EXPECT_EQ(nullptr, GetDC(reinterpret_cast<HWND>(0x1234)));  // no window system answers
}

TEST(GdiDcTest, DcAttributesAndRectHelpers) {
  HDC dc = CreateCompatibleDC(nullptr);
  // New DCs start in OPAQUE mode with black text, and the first setter calls return those values.
  EXPECT_EQ(OPAQUE, SetBkMode(dc, TRANSPARENT));
  EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
  EXPECT_EQ(0u, SetTextColor(dc, RGB(1, 2, 3)));
  EXPECT_EQ(RGB(1, 2, 3), GetTextColor(dc));
  // A fresh memory DC holds the stock default bitmap, which this expects to be 16 bits deep.
  EXPECT_EQ(16, GetDeviceCaps(dc, BITSPIXEL));
  DeleteDC(dc);
  RECT r{1, 2, 3, 4};
  // Offsetting moves both edges on each axis: top becomes 2+3 = 5.
  OffsetRect(&r, -1, 3);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(5, r.top);
  RECT a{0, 0, 4, 4}, b{2, 2, 6, 6}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(2, out.left);
  // The union spans both rectangles: right is max(4,6) = 6.
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(6, out.right);
  EXPECT_EQ(0x00FFFFFFu, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(0x00C56A31u, GetSysColor(COLOR_HIGHLIGHT | SYS_COLOR_INDEX_FLAG));
  EXPECT_EQ(0x00808080u, GetSysColor(COLOR_GRAYTEXT));
}
