// A smart pointer that holds one reference to an object with AddRef() and
// Release() (usually a base::RefCounted or base::RefCountedThreadSafe). Not
// thread-safe itself: one scoped_refptr is used by one thread at a time.
#ifndef WUZO_BASE_SCOPED_REFPTR_H_
#define WUZO_BASE_SCOPED_REFPTR_H_

#include <utility>

template <class T>
class scoped_refptr {
 public:
  scoped_refptr() = default;
  scoped_refptr(T* p) : ptr_(p) {  // NOLINT: implicit, as for raw pointers
    if (ptr_) ptr_->AddRef();
  }
  scoped_refptr(const scoped_refptr& other) : scoped_refptr(other.ptr_) {}
  scoped_refptr(scoped_refptr&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  template <class U>
  scoped_refptr(const scoped_refptr<U>& other) : scoped_refptr(other.get()) {}  // NOLINT

  ~scoped_refptr() {
    if (ptr_) ptr_->Release();
  }

  scoped_refptr& operator=(T* p) {
    // AddRef first, so assigning the held object keeps it alive.
    if (p) p->AddRef();
    T* old = ptr_;
    ptr_ = p;
    if (old) old->Release();
    return *this;
  }
  scoped_refptr& operator=(const scoped_refptr& other) { return *this = other.ptr_; }
  scoped_refptr& operator=(scoped_refptr&& other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  operator T*() const { return ptr_; }  // NOLINT: usable where T* is expected

  // Gives up the reference without releasing it and returns the object.
  T* release() {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }

 private:
  T* ptr_ = nullptr;
};

#endif  // WUZO_BASE_SCOPED_REFPTR_H_
