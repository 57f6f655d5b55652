/*
 * Keeps a process-wide table of registry watches keyed by handle and, through a hook set in the
 * registry layer, posts each matching watch's message when a value changes. RegistryNotifyWindow
 * turns the watched key into a lower-case full path under the root's name and stores it under a
 * new handle; OnRegistryChange lowers the changed path and value name the same way and needs an
 * exact match. One mutex guards the table, and messages are posted after it is released.
 */
#include "platform/shell/registry_notify.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user/message.h"

namespace {

struct Watch {
  std::u16string key_path;  // lower case, full path from the root's name
  std::u16string value;     // lower case
  HWND window;
  UINT message;
  DWORD user_data;
};

// Handles start at 0x5000 and step by 4, so every watch gets a distinct non-null handle and a
// closed one is not given out again.
struct Watches {
  std::mutex lock;
  std::map<uintptr_t, Watch> by_handle;
  uintptr_t next = 0x5000;
};

Watches& AllWatches() {
  // Allocated and never deleted, so the table stays usable by calls made while statics are being
  // destroyed.
  static Watches* watches = new Watches;
  return *watches;
}

// Only ASCII A to Z are folded; every other character compares as given.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// Only these four roots are known; any other handle returns false, which RegistryNotifyWindow
// turns into E_INVALIDARG.
bool RootName(HKEY root, std::u16string* name) {
  if (root == HKEY_LOCAL_MACHINE) {
    *name = u"HKEY_LOCAL_MACHINE";
  } else if (root == HKEY_CURRENT_USER) {
    *name = u"HKEY_CURRENT_USER";
  } else if (root == HKEY_CLASSES_ROOT) {
    *name = u"HKEY_CLASSES_ROOT";
  } else if (root == HKEY_USERS) {
    *name = u"HKEY_USERS";
  } else {
    return false;
  }
  return true;
}

// The registry's form of a path: names joined by one '\', empty ones dropped.
std::u16string JoinPath(const std::u16string& root, const char16_t* sub_key) {
  std::u16string path = root;
  std::u16string name;
  for (const char16_t* p = sub_key;; ++p) {
    if (!*p || *p == u'\\') {
      if (!name.empty()) path += u"\\" + name;
      name.clear();
      if (!*p) break;
    } else {
      name += *p;
    }
  }
  return path;
}

// A watch fires only when the hook's key_path, once lowered, equals the stored full path, so the
// hook must pass the same root-name-plus-names form.
void OnRegistryChange(const std::u16string& key_path, const std::u16string& value_name) {
  const std::u16string key = Lower(key_path);
  const std::u16string value = Lower(value_name);
  // Matches are copied out so PostMessageW runs without the table's lock held.
  std::vector<Watch> hits;
  {
    Watches& watches = AllWatches();
    std::lock_guard<std::mutex> hold(watches.lock);
    for (const auto& entry : watches.by_handle) {
      if (entry.second.key_path == key && entry.second.value == value)
        hits.push_back(entry.second);
    }
  }
  for (const Watch& watch : hits)
    PostMessageW(watch.window, watch.message, 0, static_cast<LPARAM>(watch.user_data));
}

}  // namespace

HRESULT RegistryNotifyWindow(HKEY root, LPCWSTR sub_key, LPCWSTR value_name, HWND window,
                             UINT message, DWORD user_data, NOTIFICATIONCONDITION* /*condition*/,
                             HREGNOTIFY* notify) {
  std::u16string root_name;
  if (!notify || !sub_key || !window || !RootName(root, &root_name)) return E_INVALIDARG;
  // A null value_name watches the value with the empty name.
  Watch watch{Lower(JoinPath(root_name, sub_key)), Lower(value_name ? value_name : u""), window,
              message, user_data};
  Watches& watches = AllWatches();
  std::lock_guard<std::mutex> hold(watches.lock);
  // The hook is set at every registration, under the table's lock, so changes are seen from the
  // first watch on.
  platform::SetRegistryChangeHook(&OnRegistryChange);
  const uintptr_t handle = watches.next;
  watches.next += 4;
  watches.by_handle.emplace(handle, std::move(watch));
  *notify = reinterpret_cast<HREGNOTIFY>(handle);
  return S_OK;
}

HRESULT RegistryCloseNotification(HREGNOTIFY notify) {
  Watches& watches = AllWatches();
  std::lock_guard<std::mutex> hold(watches.lock);
  // erase gives the number removed, so an unknown or already-closed handle yields E_INVALIDARG.
  return watches.by_handle.erase(reinterpret_cast<uintptr_t>(notify)) ? S_OK : E_INVALIDARG;
}
