#pragma once
// What this process has used, for the bench commands.

namespace tool {

// The processor time used so far, in seconds: on a machine shared with other
// work the speed of one core, where the time on the clock is not.
double processorSeconds();
// The peak resident memory so far, in megabytes.
double peakMegabytes();

} // namespace tool
