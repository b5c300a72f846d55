// Waiting on a descriptor until it is ready or a stop is requested, whichever comes first, with
// no polling: the stop request itself wakes the wait through an eventfd.
#pragma once

#include <stop_token>

namespace kotrel::platform {

enum class WaitResult { ready, stopped, timed_out };

// Waits until `fd` reports one of `events` (poll(2) flags; an error or hang-up counts as ready),
// `stop` is requested, or `timeout_ms` passes (-1: no timeout). A stop request made before the
// call gives `stopped` at once. Retries on EINTR; other failures count as ready, so the caller's
// next read or write reports them.
WaitResult wait_for_descriptor(int fd, short events, const std::stop_token& stop,
                               int timeout_ms = -1);

}  // namespace kotrel::platform
