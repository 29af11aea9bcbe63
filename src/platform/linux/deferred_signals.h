// Holds back the signals that end a run from a terminal, a service manager
// or a closed session (SIGTERM, SIGINT, SIGHUP) for the lifetime of the
// object, on the calling thread. One that arrives meanwhile ends the program
// as it would have, the moment the object goes: a file being replaced is
// then either wholly replaced or untouched, and no temporary file of ours
// is left beside it.
#pragma once

#include <signal.h>

namespace quorbel {

class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t previous_{};
  bool blocked_ = false;
};

}  // namespace quorbel
