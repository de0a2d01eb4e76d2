#pragma once
// A scenario laid out in time: for any receiver target and any sample index of
// the programme, the sample the receiver hears at the interface's nominal gain.
// Signals are synthesised when first heard and dropped once past; noise comes
// from a hash of seed, target and index, so what a target hears does not depend
// on which targets were listened to before.
//
// Owned and used by one thread (the simulator's device loop, a test, a batch
// writer).

#include "scenario.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace synth {

class Programme {
public:
    // startUtc stamps the pictures of items without a date when the scenario has
    // no start of its own. Items whose recording cannot be read are reported in
    // error and left out (the target hears noise instead).
    Programme(Scenario scenario, std::time_t startUtc, std::string* error = nullptr);

    // One past the last sample of the last item (one pass of a repeated programme).
    std::uint64_t lengthSamples() const { return m_length; }
    const Scenario& scenario() const { return m_scenario; }

    std::uint8_t sample(const Target& target, std::uint64_t index);
    void fill(const Target& target, std::uint64_t firstIndex, std::span<std::uint8_t> out);

    // The target of the first item, the natural default to listen to.
    Target firstTarget() const;

private:
    struct Placed {
        std::size_t item = 0;
        std::uint64_t start = 0;
        std::uint64_t length = 0;
        std::uint64_t loop = ~std::uint64_t{0}; // which repetition the signal was made for
        std::shared_ptr<std::vector<std::uint8_t>> signal;
    };

    std::uint64_t itemLength(const ScenarioItem& item) const;
    const std::vector<std::uint8_t>& signalOf(Placed& placed, std::uint64_t loop);
    std::uint8_t itemSample(Placed& placed, std::uint64_t offset, std::uint64_t loop,
                            std::uint64_t index, std::uint32_t targetHash);
    double hiss(std::uint64_t index, std::uint32_t targetHash, std::uint32_t stream) const;
    double gaussian(std::uint64_t index, std::uint32_t targetHash) const;

    Scenario m_scenario;
    std::time_t m_startUtc;
    std::vector<Placed> m_placed;
    std::vector<std::shared_ptr<std::vector<std::uint8_t>>> m_recordings; // per item, wav only
    std::uint64_t m_length = 0;
    std::uint64_t m_lastIndex = 0;
    Target m_hashedTarget;
    std::uint32_t m_targetHash = 0;
    bool m_haveHash = false;
};

} // namespace synth
