// The program's one stop exception: it unwinds whatever a stop request ended (a wait for a pipe, a
// transfer, a pause, a job between two batches) up to the place that turns it into a stopped job.
// An empty type outside std::exception, so that no handler of failures catches it by mistake.
#pragma once

namespace kotrel {

struct Cancelled {};

}  // namespace kotrel
