// A one-way gate a held reply waits behind until a test opens it. Thread
// safe; opening is permanent.
#ifndef FAKE_SERVICE_GATE_H_
#define FAKE_SERVICE_GATE_H_

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fake_service {

class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  void Open();
  bool IsOpen() const;

  // Blocks until the gate is open or |timeout| has passed; returns IsOpen().
  bool Wait(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  bool open_ = false;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_GATE_H_
