// Reference counts for shared objects.
//
// RefCountedBase and RefCountedThreadSafeBase only count: Release() tells the
// caller that the last reference went, and the caller deletes. RefCounted<T>
// and RefCountedThreadSafe<T> add the deletion for classes that derive from
// them; scoped_refptr (scoped_refptr.h) holds one reference.
//
// RefCountedBase is for objects used by one thread at a time. The
// thread-safe forms change the count atomically and may be shared between
// threads.
#ifndef WUZO_BASE_REF_COUNTED_H_
#define WUZO_BASE_REF_COUNTED_H_

#include <atomic>
#include <cstdint>

namespace base {

class RefCountedBase {
 public:
  RefCountedBase(const RefCountedBase&) = delete;
  RefCountedBase& operator=(const RefCountedBase&) = delete;

  // Adds a reference.
  void AddRef() const { ++count_; }

  // Drops a reference. Returns true when it was the last one (the count was
  // 1 and is now 0); the caller then deletes the object.
  bool Release() const { return --count_ == 0; }

  // True when exactly one reference is held.
  bool HasOneRef() const { return count_ == 1; }

 protected:
  RefCountedBase() = default;
  ~RefCountedBase() = default;

 private:
  mutable int32_t count_ = 0;
};

class RefCountedThreadSafeBase {
 public:
  RefCountedThreadSafeBase(const RefCountedThreadSafeBase&) = delete;
  RefCountedThreadSafeBase& operator=(const RefCountedThreadSafeBase&) = delete;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }

  // As RefCountedBase::Release; the count is changed atomically.
  bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }

  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }

 protected:
  RefCountedThreadSafeBase() = default;
  ~RefCountedThreadSafeBase() = default;

 private:
  mutable std::atomic<int32_t> count_{0};
};

// Base of a class T whose objects delete themselves when the last reference
// is released. Usage: class Font : public base::RefCounted<Font> { ... };
template <class T>
class RefCounted : public RefCountedBase {
 public:
  void Release() const {
    if (RefCountedBase::Release()) delete static_cast<const T*>(this);
  }

 protected:
  RefCounted() = default;
  ~RefCounted() = default;
};

// As RefCounted, with the thread-safe count.
template <class T>
class RefCountedThreadSafe : public RefCountedThreadSafeBase {
 public:
  void Release() const {
    if (RefCountedThreadSafeBase::Release()) delete static_cast<const T*>(this);
  }

 protected:
  RefCountedThreadSafe() = default;
  ~RefCountedThreadSafe() = default;
};

}  // namespace base

#endif  // WUZO_BASE_REF_COUNTED_H_
