// What the engine's worker threads may count on: the processors this process may run on.
#pragma once

namespace platform {

// The processors the process may run on now (its affinity, which a launcher such as taskset
// may narrow below the machine's count); at least 1.
int UsableProcessorCount();

}  // namespace platform
