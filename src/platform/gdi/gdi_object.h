// platform/gdi/: GDI: object handles, device contexts, DIB sections, brushes, regions,
// fonts and text drawn with FreeType.
//
// GDI objects (bitmaps, brushes, fonts, regions, device contexts) and their
// handle table. A handle keeps its object alive until DeleteObject (DeleteDC
// for DCs); a DC keeps what is selected into it alive by itself, so deleting
// a selected object never leaves the DC with a dangling pointer.
//
// Thread safety: the table is locked; each object is used by one thread at a
// time, as GDI's callers do.
#ifndef WUZO_PLATFORM_GDI_OBJECT_H_
#define WUZO_PLATFORM_GDI_OBJECT_H_

#include <memory>

#include "platform/win_types.h"

// GetObjectType values.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// GetStockObject indexes.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

namespace platform {

class GdiObject : public std::enable_shared_from_this<GdiObject> {
 public:
  explicit GdiObject(DWORD type) : type_(type) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  DWORD type() const { return type_; }
  // GetObjectW: copies the object's description into `buffer` (at most
  // `size` bytes) and returns the bytes written; with a null buffer returns
  // the size needed. 0 when the object has no description.
  virtual int Describe(int size, void* buffer) const;

 private:
  DWORD type_;
};

// Adds `object` to the table; the handle names it until DeleteGdiObject.
HGDIOBJ RegisterGdiObject(std::shared_ptr<GdiObject> object);
// Registers a stock object: DeleteObject of its handle does nothing.
HGDIOBJ RegisterStockGdiObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> LookupGdiObject(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> LookupGdiObjectAs(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(LookupGdiObject(handle));
}
// Removes a non-stock handle; false for an unknown or stock handle.
bool UnregisterGdiObject(HGDIOBJ handle);
bool IsStockGdiObject(HGDIOBJ handle);
// The handle that names `object`, or null when it has none.
HGDIOBJ HandleOfGdiObject(const GdiObject* object);

// Number of live non-stock handles (tests check for leaks with it).
int GdiObjectCount();

}  // namespace platform

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);

#endif  // WUZO_PLATFORM_GDI_OBJECT_H_
