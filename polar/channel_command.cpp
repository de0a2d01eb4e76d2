/*
 * Builds the byte sequences sent to the receiver interface when a polar picture starts and ends:
 * one select byte, then an extended select byte only for a type C interface on its second
 * geostationary input.
 */
#include "channel_command.h"

#include <cstdlib>

namespace polar {

namespace {

constexpr std::uint8_t kExtendedGeo2 = 0x8A;
constexpr std::uint8_t kExtendedGeo2Channel2 = 0x9A;

bool geo2OnTypeC(receiver::ReceiverInput input, receiver::InterfaceType type) {
    return input == receiver::ReceiverInput::Geostationary2 && type == receiver::InterfaceType::C;
}

} // namespace

std::vector<std::uint8_t> channelCommand(int channelCode, receiver::ReceiverInput input,
                                         receiver::InterfaceType type) {
    int byte = 0;
    // Codes below 1 leave the high bits clear; code 1 gives (8*16)%256 = 128 and code 5 gives
    // (12*16)%256 = 192.
    if (channelCode >= 1)
        byte = ((channelCode + 7) * 16) % 256;
    if (input == receiver::ReceiverInput::Polar)
        byte += 2;
    // Code 5 is both the manual 137.50 MHz channel (-5) and the scheduled
    // channel "50": either way the interface's second channel.
    if (std::abs(channelCode) == 5)
        byte += 1;
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(byte)};
    // The extended byte takes its second-channel value for code 5 or -5, and its first-channel
    // value otherwise.
    if (geo2OnTypeC(input, type))
        bytes.push_back(std::abs(channelCode) == 5 ? kExtendedGeo2Channel2 : kExtendedGeo2);
    return bytes;
}

std::vector<std::uint8_t> endCommand(receiver::ReceiverInput input, receiver::InterfaceType type) {
    std::vector<std::uint8_t> bytes{
        static_cast<std::uint8_t>(input == receiver::ReceiverInput::Polar ? 0x02 : 0x00)};
    if (geo2OnTypeC(input, type))
        bytes.push_back(kExtendedGeo2);
    return bytes;
}

} // namespace polar
