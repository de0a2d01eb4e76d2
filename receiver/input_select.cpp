/*
 * Turns the geostationary channel mode and the per-minute schedule into a channel choice. It then
 * turns that choice and the receiver input into the one or two command bytes sent to the
 * interface.
 */
#include "input_select.h"

namespace receiver {

bool geoWantsChannel2(GeoChannelMode mode, const QByteArray& schedule, int hour, int minute) {
    if (mode == GeoChannelMode::Scheduled) {
        // A short schedule gives channel 1, whatever the schedule would have said.
        if (schedule.size() < kMinutesPerDay)
            return false;
        // The entry of the coming minute, wrapping past midnight.
        const int next =
            ((hour * 60 + minute + 1) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
        return schedule[next] == '2';
    }
    return mode == GeoChannelMode::Channel2;
}

std::vector<std::uint8_t> geoSelectBytes(InterfaceType type, ReceiverInput input, bool channel2) {
    std::vector<std::uint8_t> bytes;
    // Bit 0 selects channel 2 and bit 1 the polar input, so polar input on channel 2 gives 3.
    bytes.push_back(
        static_cast<std::uint8_t>((channel2 ? 1 : 0) + (input == ReceiverInput::Polar ? 2 : 0)));
    if (type == InterfaceType::C) {
        // Type C adds a byte built on 0x0A: polar on channel 1 gives 0x4A, and the second
        // geostationary input on channel 2 gives 0x9A.
        int extended = 0x0A;
        if (channel2)
            extended += 0x10;
        if (input == ReceiverInput::Geostationary2)
            extended += 0x80;
        if (input == ReceiverInput::Polar)
            extended += 0x40;
        bytes.push_back(static_cast<std::uint8_t>(extended));
    }
    return bytes;
}

} // namespace receiver
