/*
 * Holds the single debug-output sink behind a shared pointer guarded by one mutex.
 * SetDebugOutputSink swaps the pointer under the lock. OutputDebugStringW copies the pointer under
 * the lock and calls the sink after releasing it, so sinks run concurrently and a replaced sink
 * can finish a call already started.
 */
#include "platform/kernel/debug_output.h"

#include <csignal>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex& SinkLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// Shared so a caller can finish with a sink another thread just replaced.
std::shared_ptr<DebugOutputSink>& Sink() {
  static std::shared_ptr<DebugOutputSink>* sink = new std::shared_ptr<DebugOutputSink>;
  return *sink;
}

}  // namespace

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
  std::shared_ptr<DebugOutputSink> next;
  // An empty function is stored as a null pointer, so output then skips the call.
  if (sink) next = std::make_shared<DebugOutputSink>(std::move(sink));
  std::lock_guard<std::mutex> hold(SinkLock());
  std::shared_ptr<DebugOutputSink> previous = std::move(Sink());
  Sink() = std::move(next);
  // Hands back a copy of the previous function, or an empty one when none was set.
  return previous ? *previous : DebugOutputSink();
}

}  // namespace platform

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  std::shared_ptr<platform::DebugOutputSink> sink;
  {
    std::lock_guard<std::mutex> hold(platform::SinkLock());
    sink = platform::Sink();
  }
  // Called without the mutex held, so a sink may itself call SetDebugOutputSink without
  // deadlocking on the non-recursive lock.
  if (sink) (*sink)(std::u16string(text));
}

void DebugBreak() { raise(SIGTRAP); }
