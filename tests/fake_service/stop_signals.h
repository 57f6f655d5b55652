// For the service programs: SIGINT, SIGTERM and SIGHUP (a closed terminal)
// end them in order. Blocks the three signals in the calling thread, so that
// the threads started afterwards inherit the block and only Wait receives
// them.
#ifndef FAKE_SERVICE_STOP_SIGNALS_H_
#define FAKE_SERVICE_STOP_SIGNALS_H_

#include <pthread.h>
#include <signal.h>

namespace fake_service {

class StopSignals {
 public:
  // REQUIRES: called before any thread starts.
  StopSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Returns once one of them came.
  void Wait() {
    int received = 0;
    sigwait(&signals_, &received);
  }

 private:
  sigset_t signals_;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_STOP_SIGNALS_H_
