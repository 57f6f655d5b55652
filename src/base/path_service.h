// PathService: where a named file or directory is, by integer key
// (base_paths.h for the foundation's keys; the application's start at 2000).
//
// A key is answered by the first provider in a chain that knows it, then
// cached for the life of the process. Providers registered later are asked
// first; the foundation's own two come last. base::DIR_CURRENT bypasses the
// cache and the providers. Get may be called on any thread; providers are
// registered at start-up, before other threads exist. Providers run outside
// the lock, so one may call Get itself.
#ifndef WUZO_BASE_PATH_SERVICE_H_
#define WUZO_BASE_PATH_SERVICE_H_

class FilePath;

class PathService {
 public:
  // Returns true and sets `path` when the provider knows `key`; when false
  // it must leave `path` untouched.
  typedef bool (*ProviderFunc)(int key, FilePath* path);

  // True and the path when some provider knows `key`; false and `path`
  // unchanged otherwise.
  static bool Get(int key, FilePath* path);

  // Adds `provider` at the head of the chain. The key range only feeds a
  // debug check; the provider decides which keys it knows.
  static void RegisterProvider(ProviderFunc provider, int key_start, int key_end);
};

#endif  // WUZO_BASE_PATH_SERVICE_H_
