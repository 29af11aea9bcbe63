/*
 * Blocks the ending signals on construction and puts the saved mask back on destruction.
 */
#include "platform/linux/deferred_signals.h"

#include <pthread.h>

#include <initializer_list>

namespace quorbel {

DeferredSignals::DeferredSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
  blocked_ = ::pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
}

DeferredSignals::~DeferredSignals() {
  // The saved mask, not a plain unblock, so that nested objects work.
  if (blocked_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace quorbel
