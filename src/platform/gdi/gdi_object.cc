/*
 * Keeps the process-wide handle table for GDI objects. Each registered object gets a new handle
 * from a rising counter, stored both in a map from handle to object and in a reverse map from
 * object to handle, all under one mutex. Stock objects share the table but are flagged, so
 * unregistering refuses them and counting skips them. DeleteObject, GetObjectW and GetObjectType
 * resolve handles through this table and reject unknown ones.
 */
#include "platform/gdi/gdi_object.h"

#include <mutex>
#include <unordered_map>

#include "platform/kernel/last_error.h"

namespace platform {
namespace {

struct Entry {
  std::shared_ptr<GdiObject> object;
  bool stock;
};

struct Table {
  std::mutex lock;
  // entries owns the objects. handles maps a raw pointer back to its handle for HandleOfGdiObject,
  // and every register and unregister updates both maps.
  std::unordered_map<uintptr_t, Entry> entries;
  std::unordered_map<const GdiObject*, uintptr_t> handles;
  // Handle values grow and are never reused, so a stale handle names nothing.
  uintptr_t next = 0x40000;
};

// Allocated once and never freed, so calls made during static destruction still find a live table.
Table& GetTable() {
  static Table* table = new Table;
  return *table;
}

// A null object gets no handle. Handles step by 4 from a non-null starting value.
HGDIOBJ Register(std::shared_ptr<GdiObject> object, bool stock) {
  if (!object) return nullptr;
  Table& t = GetTable();
  std::lock_guard<std::mutex> hold(t.lock);
  uintptr_t value = t.next;
  t.next += 4;
  t.handles[object.get()] = value;
  t.entries[value] = Entry{std::move(object), stock};
  return reinterpret_cast<HGDIOBJ>(value);
}

}  // namespace

// By default there is no description, so GetObjectW returns 0 for types that do not override
// Describe.
int GdiObject::Describe(int, void*) const { return 0; }

HGDIOBJ RegisterGdiObject(std::shared_ptr<GdiObject> object) {
  return Register(std::move(object), false);
}

HGDIOBJ RegisterStockGdiObject(std::shared_ptr<GdiObject> object) {
  return Register(std::move(object), true);
}

std::shared_ptr<GdiObject> LookupGdiObject(HGDIOBJ handle) {
  Table& t = GetTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.entries.end()) return nullptr;
  return it->second.object;
}

bool UnregisterGdiObject(HGDIOBJ handle) {
  // doomed is declared before the lock guard, so it is destroyed after the lock is released, and a
  // destructor that uses the table does not deadlock.
  std::shared_ptr<GdiObject> doomed;  // destroyed outside the lock
  Table& t = GetTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.entries.end() || it->second.stock) return false;
  doomed = std::move(it->second.object);
  t.handles.erase(doomed.get());
  t.entries.erase(it);
  return true;
}

bool IsStockGdiObject(HGDIOBJ handle) {
  Table& t = GetTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
  return it != t.entries.end() && it->second.stock;
}

HGDIOBJ HandleOfGdiObject(const GdiObject* object) {
  Table& t = GetTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.handles.find(object);
  return it == t.handles.end() ? nullptr : reinterpret_cast<HGDIOBJ>(it->second);
}

int GdiObjectCount() {
  Table& t = GetTable();
  std::lock_guard<std::mutex> hold(t.lock);
  int n = 0;
  for (const auto& e : t.entries) n += e.second.stock ? 0 : 1;
  return n;
}

}  // namespace platform

BOOL DeleteObject(HGDIOBJ object) {
  // Stock handles report success and stay registered.
  if (platform::IsStockGdiObject(object)) return TRUE;
  auto obj = platform::LookupGdiObject(object);
  // DCs must be freed with DeleteDC, so their handles are refused here with ERROR_INVALID_HANDLE.
  if (!obj || obj->type() == OBJ_DC || obj->type() == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return platform::UnregisterGdiObject(object) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  auto obj = platform::LookupGdiObject(object);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return obj->Describe(size, buffer);
}

DWORD GetObjectType(HGDIOBJ object) {
  auto obj = platform::LookupGdiObject(object);
  return obj ? obj->type() : 0;
}
