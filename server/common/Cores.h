#pragma once
// How many processors this process may run on (its affinity mask, as taskset or a container
// sets it), rather than how many the machine has.

namespace server {

int CoresAvailable();  // at least 1

}  // namespace server
