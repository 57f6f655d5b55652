// RefCountedBytes: a byte vector shared by reference between threads (an
// upload buffer handed from the UI thread to a publishing thread). The bytes
// are not locked: whoever shares them agrees not to change them.
#ifndef WUZO_BASE_REF_COUNTED_BYTES_H_
#define WUZO_BASE_REF_COUNTED_BYTES_H_

#include <cstddef>
#include <vector>

#include "base/ref_counted.h"

class RefCountedBytes : public base::RefCountedThreadSafe<RefCountedBytes> {
 public:
  RefCountedBytes() = default;
  // A copy of `initializer`.
  explicit RefCountedBytes(const std::vector<unsigned char>& initializer) : data(initializer) {}

  // A new object (no reference taken yet) holding what `to_destroy` held;
  // `to_destroy` is left empty.
  static RefCountedBytes* TakeVector(std::vector<unsigned char>* to_destroy);

  // The first byte, or null when there are none.
  const unsigned char* front() const { return data.empty() ? nullptr : data.data(); }
  size_t size() const { return data.size(); }

  std::vector<unsigned char> data;

 private:
  friend class base::RefCountedThreadSafe<RefCountedBytes>;
  ~RefCountedBytes() = default;
};

#endif  // WUZO_BASE_REF_COUNTED_BYTES_H_
