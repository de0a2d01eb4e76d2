#pragma once
// The command bytes that tune the receiver interface for a polar picture. The
// select byte carries a scheduled channel in its high four bits, the polar input
// in bit 1 and the 137.50 MHz channel in bit 0; a type C interface listening on
// its second geostationary input also needs the extended select byte.

#include "receiver/input_select.h"

#include <cstdint>
#include <vector>

namespace polar {

// The channel/input command sent before each picture and after a suspension.
std::vector<std::uint8_t> channelCommand(int channelCode, receiver::ReceiverInput input,
                                         receiver::InterfaceType type);

// The command sent when a picture ends: back to the polar input's first channel
// or to the geostationary inputs.
std::vector<std::uint8_t> endCommand(receiver::ReceiverInput input, receiver::InterfaceType type);

} // namespace polar
