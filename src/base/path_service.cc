/*
 * Answers path lookups by key from a per-process cache. On a miss it walks a linked chain of
 * provider functions; each registration replaces the head, and the two foundation providers are
 * statically linked at the tail.
 */
#include "base/path_service.h"

#include <map>

#include "base/base_paths.h"
#include "base/base_paths_win.h"
#include "base/file_path.h"
#include "base/file_util.h"
#include "base/lock.h"
#include "base/logging.h"
#include "base/singleton.h"

namespace {

struct Provider {
  PathService::ProviderFunc func;
  Provider* next;
  bool is_static;
};

Provider base_provider = {base::PathProvider, nullptr, true};
Provider base_provider_win = {base::PathProviderWin, &base_provider, true};

struct PathData {
  PathData() = default;
  ~PathData() {
    Provider* p = providers;
    while (p) {
      Provider* next = p->next;
      // Only providers made by RegisterProvider are heap-allocated; the two static ones are
      // skipped.
      if (!p->is_static) delete p;
      p = next;
    }
  }

  base::Lock lock;
  std::map<int, FilePath> cache;
  Provider* providers = &base_provider_win;
};

PathData* GetPathData() { return base::Singleton<PathData>::get(); }

}  // namespace

bool PathService::Get(int key, FilePath* result) {
  PathData* path_data = GetPathData();
  DCHECK(path_data);
  DCHECK(result);
  DCHECK(key >= base::DIR_CURRENT);

  if (key == base::DIR_CURRENT) return file_util::GetCurrentDirectory(result);

  {
    base::AutoLock scoped_lock(path_data->lock);
    auto it = path_data->cache.find(key);
    if (it != path_data->cache.end()) {
      *result = it->second;
      return true;
    }
  }

  FilePath path;
  bool found = false;
  for (Provider* provider = path_data->providers; provider && !found; provider = provider->next) {
    // Reset for each provider so each one starts from an empty path.
    path = FilePath();
    found = provider->func(key, &path);
    DCHECK(found || path.empty()) << "provider should not have modified path";
  }
  // A provider that reports success without filling the path counts as not knowing the key.
  if (!found || path.empty()) return false;

  base::AutoLock scoped_lock(path_data->lock);
  // Another thread may have stored this key since the first lock was released; the assignment
  // keeps the later value.
  path_data->cache[key] = path;
  *result = path;
  return true;
}

void PathService::RegisterProvider(ProviderFunc func, int key_start, int key_end) {
  PathData* path_data = GetPathData();
  DCHECK(path_data);
  DCHECK(key_end > key_start);
  Provider* provider = new Provider{func, path_data->providers, false};
  path_data->providers = provider;
}
