// Hostile overlay masks (.ORL): run lengths that overrun the mask, and a burn of
// whatever was decoded into a picture.

#include "imaging/overlay_mask.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    imaging::OverlayMask mask;
    mask.decode({data, size});
    std::vector<std::uint8_t> row(imaging::kMaskWidth, 0);
    mask.burnRow(row, 0);
    mask.burnRow(row, imaging::kMaskLines - 1);
    return 0;
}
