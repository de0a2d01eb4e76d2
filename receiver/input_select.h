#pragma once
// The command bytes that choose what the interface listens to: the select byte
// that every interface understands, and the extended select byte of type C
// interfaces. In scheduled mode the channel is taken from the channel schedule
// one minute ahead, so that the receiver is already on the right channel when a
// picture that starts on the minute begins with its start tone.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace receiver {

enum class InterfaceType { A = 0, B = 1, C = 2 };

// Receiver input: the interface's three antenna inputs.
enum class ReceiverInput { Geostationary1 = 0, Geostationary2 = 1, Polar = 2 };
// Geostationary channel choice.
enum class GeoChannelMode { Channel1 = 0, Channel2 = 1, Scheduled = 2 };

constexpr int kMinutesPerDay = 1440;

// Whether channel 2 is wanted at hour:minute. schedule holds one '1' or '2' per
// minute of the day; an empty or short schedule means the schedule is off.
bool geoWantsChannel2(GeoChannelMode mode, const QByteArray& schedule, int hour, int minute);

// The select byte and, for type C, the extended select byte.
std::vector<std::uint8_t> geoSelectBytes(InterfaceType type, ReceiverInput input, bool channel2);

} // namespace receiver
