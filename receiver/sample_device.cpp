/*
 * Keeps process-wide state for the sample devices behind one mutex: the provider that
 * sampleDeviceFor consults, and one open-fault text for each of two slots chosen by link role.
 * sampleDeviceFor copies the provider under the lock and calls the copy after releasing it, so a
 * provider that itself calls setSourceOpenFault or sourceOpenFault does not block on the same
 * non-recursive mutex. applySoftwareLevel scales samples through a 256-entry lookup table.
 */
#include "sample_device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace receiver {

namespace {

constexpr int kUnityLevel = 36;
constexpr double kGainPerLevel = 1.03;

std::mutex& providerMutex() {
    static std::mutex mutex;
    return mutex;
}

SampleDeviceProvider& providerSlot() {
    static SampleDeviceProvider provider;
    return provider;
}

std::array<QString, 2>& openFaults() {
    static std::array<QString, 2> faults;
    return faults;
}

// The Polar role gets slot 1; every other role shares slot 0.
std::size_t faultIndex(LinkRole role) {
    return role == LinkRole::Polar ? 1 : 0;
}

} // namespace

void setSampleDeviceProvider(SampleDeviceProvider provider) {
    std::lock_guard lock(providerMutex());
    providerSlot() = std::move(provider);
}

std::shared_ptr<SampleDevice> sampleDeviceFor(LinkRole role) {
    SampleDeviceProvider provider;
    {
        std::lock_guard lock(providerMutex());
        provider = providerSlot();
    }
    return provider ? provider(role) : nullptr;
}

void setSourceOpenFault(LinkRole role, const QString& fault) {
    std::lock_guard lock(providerMutex());
    openFaults()[faultIndex(role)] = fault;
}

QString sourceOpenFault(LinkRole role) {
    std::lock_guard lock(providerMutex());
    return openFaults()[faultIndex(role)];
}

void applySoftwareLevel(std::span<std::uint8_t> samples, int level) {
    level = std::clamp(level, 1, 99);
    if (level == kUnityLevel)
        return;
    // Level 46 gives 1.03^10 ≈ 1.344, so sample 100 becomes 134 and sample 200 rounds to 269,
    // which is clamped to 255.
    const double gain = std::pow(kGainPerLevel, level - kUnityLevel);
    // The table is built once per call, so each sample costs one lookup whatever the span's
    // length.
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(v * gain), 0L, 255L));
    for (std::uint8_t& s : samples)
        s = table[s];
}

} // namespace receiver
