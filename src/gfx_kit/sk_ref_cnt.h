// Reference counting for the kit's shared objects (pixel storage, shaders,
// devices). The count starts at 1 for the creator and is atomic, so shared
// objects may be released from any thread.
#ifndef WUZO_GFX_KIT_SK_REF_CNT_H_
#define WUZO_GFX_KIT_SK_REF_CNT_H_

#include <atomic>

class SkRefCnt {
 public:
  SkRefCnt() = default;
  virtual ~SkRefCnt() = default;
  SkRefCnt(const SkRefCnt&) = delete;
  SkRefCnt& operator=(const SkRefCnt&) = delete;

  int getRefCnt() const { return count_.load(); }
  void ref() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last reference goes.
  void unref() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  mutable std::atomic<int> count_{1};
};

template <typename T>
inline T* SkSafeRef(T* obj) {
  if (obj) obj->ref();
  return obj;
}

template <typename T>
inline void SkSafeUnref(T* obj) {
  if (obj) obj->unref();
}

// Releases its object's reference at scope exit.
template <typename T>
class SkAutoUnref {
 public:
  explicit SkAutoUnref(T* obj) : obj_(obj) {}
  ~SkAutoUnref() { SkSafeUnref(obj_); }
  SkAutoUnref(const SkAutoUnref&) = delete;
  SkAutoUnref& operator=(const SkAutoUnref&) = delete;
  T* get() const { return obj_; }

 private:
  T* obj_;
};

#endif  // WUZO_GFX_KIT_SK_REF_CNT_H_
