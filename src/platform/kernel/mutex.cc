#include "platform/kernel/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/object_names.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/wait.h"

namespace {

// Mutexes with an owner, for abandonment when the owner ends. Guarded by the
// wait lock; weak so that an object never dies under that lock through here.
std::map<const platform::KernelObject*, std::weak_ptr<platform::KernelObject>>& Owned() {
  static auto* owned = new std::map<const platform::KernelObject*,
                                    std::weak_ptr<platform::KernelObject>>;
  return *owned;
}

void LockFile(int fd, int operation) {
  while (flock(fd, operation) != 0 && errno == EINTR) {
  }
}

class MutexObject : public platform::KernelObject {
 public:
  // `open_fd` and `lock_fd` are the lock files of a named mutex, else -1.
  MutexObject(const std::u16string& name, int open_fd, int lock_fd)
      : name_(name), open_fd_(open_fd), lock_fd_(lock_fd) {}

  // Lock-free: the last reference may drop with the wait lock held.
  ~MutexObject() override {
    if (lock_fd_ >= 0) close(lock_fd_);
    if (open_fd_ >= 0) close(open_fd_);
  }

  bool IsSignaledLocked() const override {
    if (count_ > 0) return owner_ == platform::WaitingThreadId();
    if (lock_fd_ < 0) return true;
    if (!file_locked_) file_locked_ = flock(lock_fd_, LOCK_EX | LOCK_NB) == 0;
    return file_locked_;
  }

  void AcquireLocked() override {
    owner_ = platform::WaitingThreadId();
    if (count_++ == 0) Owned()[this] = weak_from_this();
  }

  bool TakeAbandonedLocked() override {
    bool abandoned = abandoned_;
    abandoned_ = false;
    return abandoned;
  }

  bool IsExternalLocked() const override { return count_ == 0 && lock_fd_ >= 0; }

  void EndWaitLocked() override {
    if (count_ == 0) UnlockFileLocked();
  }

  void OnLastHandleClosed() override {
    if (name_.empty()) return;
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    platform::RemoveNamedObjectLocked(name_, this);
  }

  bool ReleaseLocked() {
    if (count_ == 0 || owner_ != platform::WaitingThreadId()) return false;
    if (--count_ == 0) DisownLocked();
    return true;
  }

  void AbandonLocked() {
    count_ = 0;
    abandoned_ = true;
    DisownLocked();
  }

  DWORD owner() const { return owner_; }
  int count() const { return count_; }

 private:
  void DisownLocked() {
    owner_ = 0;
    Owned().erase(this);
    UnlockFileLocked();
    platform::NotifyWaitersLocked();
  }

  void UnlockFileLocked() {
    if (!file_locked_) return;
    LockFile(lock_fd_, LOCK_UN);
    file_locked_ = false;
  }

  const std::u16string name_;
  const int open_fd_;
  const int lock_fd_;
  DWORD owner_ = 0;
  int count_ = 0;
  bool abandoned_ = false;
  mutable bool file_locked_ = false;  // this process holds the lock file
};

// A file name for a mutex name: letters, digits, '-', '_' and '.' stay, every
// other UTF-16 unit becomes "%XXXX", so no name can leave the folder. Long
// names keep a prefix and a hash of the whole.
std::string FileNameFor(const std::u16string& name) {
  std::string file;
  for (char16_t unit : name) {
    bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                 (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_' || unit == u'.';
    if (plain) {
      file += static_cast<char>(unit);
    } else {
      char escaped[8];
      snprintf(escaped, sizeof(escaped), "%%%04X", static_cast<unsigned>(unit));
      file += escaped;
    }
  }
  constexpr size_t kMaxName = 200;
  if (file.size() > kMaxName) {
    uint64_t hash = 14695981039346656037ull;
    for (char16_t unit : name) {
      hash ^= unit;
      hash *= 1099511628211ull;
    }
    char suffix[24];
    snprintf(suffix, sizeof(suffix), "~%016llx", static_cast<unsigned long long>(hash));
    file = file.substr(0, kMaxName - 20) + suffix;
  }
  return "mutex_" + file;
}

// Opens the lock files of `name` and registers this process as a holder.
// `existed` tells whether another process held it open already.
bool OpenLockFiles(const std::u16string& name, int* open_fd, int* lock_fd, bool* existed) {
  const std::string folder = platform::DeviceFolder("run");
  const std::string base = folder + "/" + FileNameFor(name);
  int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) {
    SetLastError(platform::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
    return false;
  }
  // The folder lock makes "test for other holders, then hold" one step for
  // all processes; it is held only for these few calls.
  LockFile(folder_fd, LOCK_EX);
  *open_fd = open((base + ".open").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (*open_fd >= 0) {
    *existed = flock(*open_fd, LOCK_EX | LOCK_NB) != 0;
    LockFile(*open_fd, LOCK_SH);
  }
  int open_error = errno;
  close(folder_fd);
  if (*open_fd < 0) {
    SetLastError(platform::ErrorFromErrno(open_error, ERROR_PATH_NOT_FOUND));
    return false;
  }
  *lock_fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (*lock_fd < 0) {
    SetLastError(platform::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
    close(*open_fd);
    return false;
  }
  return true;
}

}  // namespace

namespace platform {

void AbandonMutexesOfThreadLocked(DWORD thread_id) {
  auto& owned = Owned();
  for (auto it = owned.begin(); it != owned.end();) {
    std::shared_ptr<KernelObject> object = it->second.lock();
    ++it;
    auto* mutex = static_cast<MutexObject*>(object.get());
    if (mutex && mutex->count() > 0 && mutex->owner() == thread_id) mutex->AbandonLocked();
  }
}

}  // namespace platform

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR name) {
  std::u16string mutex_name = name ? std::u16string(name) : std::u16string();
  int open_fd = -1;
  int lock_fd = -1;
  bool existed = false;
  std::shared_ptr<platform::KernelObject> existing;
  if (!mutex_name.empty()) {
    {
      std::lock_guard<std::mutex> hold(platform::WaitLock());
      existing = platform::FindNamedObjectLocked(mutex_name);
    }
    if (!existing && !OpenLockFiles(mutex_name, &open_fd, &lock_fd, &existed)) return nullptr;
  }
  std::shared_ptr<MutexObject> mutex;
  {
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    if (!mutex_name.empty() && !existing) existing = platform::FindNamedObjectLocked(mutex_name);
    if (!existing) {
      mutex = std::make_shared<MutexObject>(mutex_name, open_fd, lock_fd);
      open_fd = lock_fd = -1;
      if (!mutex_name.empty()) platform::AddNamedObjectLocked(mutex_name, mutex);
      if (initial_owner && !existed && mutex->IsSignaledLocked()) mutex->AcquireLocked();
    }
  }
  if (open_fd >= 0) close(open_fd);  // another thread made it meanwhile
  if (lock_fd >= 0) close(lock_fd);
  if (existing) {
    if (!std::dynamic_pointer_cast<MutexObject>(existing)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    HANDLE handle = platform::RegisterHandle(std::move(existing));
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  HANDLE handle = platform::RegisterHandle(std::move(mutex));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  std::shared_ptr<MutexObject> mutex = platform::LookupHandleAs<MutexObject>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> hold(platform::WaitLock());
  if (!mutex->ReleaseLocked()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
