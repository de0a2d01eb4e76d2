#pragma once
// A scenario laid out in time: for any receiver target and any sample index of
// the programme, the sample the receiver hears at the interface's nominal gain.
// Signals are synthesised when first heard (picture lines as they are reached)
// and dropped once past; noise comes from a hash of seed, target and index, so
// what a target hears does not depend on which targets were listened to before.
//
// Owned and used by one thread (the simulator's device loop, a test, a batch
// writer).

#include "earth_scene.h"
#include "lazy_signal.h"
#include "picture_source.h"
#include "polar_track.h"
#include "scenario.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace synth {

class Programme {
public:
    // startUtc stamps the pictures of items without a date when the scenario has
    // no start of its own. Items whose recording cannot be read are reported in
    // error and left out (the target hears noise instead); so is a missing Earth
    // raster, in which case the Earth pictures become test charts.
    Programme(Scenario scenario, std::time_t startUtc, std::string* error = nullptr);

    // One past the last sample of the last item (one pass of a repeated programme).
    std::uint64_t lengthSamples() const { return m_length; }
    const Scenario& scenario() const { return m_scenario; }

    std::uint8_t sample(const Target& target, std::uint64_t index);
    void fill(const Target& target, std::uint64_t firstIndex, std::span<std::uint8_t> out);

    // The target of the first item, the natural default to listen to.
    Target firstTarget() const;

    // What picture item `item` broadcasts in repetition `loop` of the programme:
    // its description with the clock's time, the length placed, and the Earth
    // pictures attached. Items of another kind give the defaults.
    WefaxPicture wefaxPicture(std::size_t item, std::uint64_t loop = 0) const;
    AptPass aptPass(std::size_t item, std::uint64_t loop = 0) const;
    MeteorPass meteorPass(std::size_t item, std::uint64_t loop = 0) const;
    OkeanPass okeanPass(std::size_t item, std::uint64_t loop = 0) const;

    // The Earth raster the pictures are painted from; null when none could be
    // loaded (the pictures are test charts then).
    const std::shared_ptr<const satviews::EarthRaster>& earth() const { return m_earth; }

private:
    struct Placed {
        std::size_t item = 0;
        std::uint64_t start = 0;
        std::uint64_t length = 0;
        std::uint64_t loop = ~std::uint64_t{0}; // which repetition the signal was made for
        std::shared_ptr<LazySignal> signal;
    };

    std::uint64_t itemLength(const ScenarioItem& item) const;
    const Placed* placedItem(std::size_t item) const;
    std::time_t itemBegins(const Placed& placed, std::uint64_t loop) const;
    std::shared_ptr<const EarthScene> sceneAt(std::time_t utc, const ScenarioItem& item) const;
    // The element set of a satellite in the element database, if it has one.
    static std::optional<OrbitElements> elementsOf(const std::string& satellite);
    std::shared_ptr<const PolarTrack> trackFor(const PolarOrbit& orbit, bool ascending,
                                               int lines) const;
    // The Earth seen by a single-picture polar pass (Meteor, Okean) of the orbit,
    // lit and clouded as at the middle of the pass; null without Earth data.
    std::shared_ptr<const PictureSource> singlePassEarth(const Placed& placed, std::uint64_t loop,
                                                         const ScenarioItem& item,
                                                         const PolarOrbit& orbit, bool ascending,
                                                         int lines) const;
    LazySignal& signalOf(Placed& placed, std::uint64_t loop);
    std::uint8_t itemSample(Placed& placed, std::uint64_t offset, std::uint64_t loop,
                            std::uint64_t index, std::uint32_t targetHash);
    double hiss(std::uint64_t index, std::uint32_t targetHash, std::uint32_t stream) const;
    double gaussian(std::uint64_t index, std::uint32_t targetHash) const;

    Scenario m_scenario;
    std::time_t m_startUtc;
    std::shared_ptr<const satviews::EarthRaster> m_earth;
    std::vector<Placed> m_placed;
    std::vector<std::shared_ptr<std::vector<std::uint8_t>>> m_recordings; // per item, wav only
    std::uint64_t m_length = 0;
    std::uint64_t m_lastIndex = 0;
    Target m_hashedTarget;
    std::uint32_t m_targetHash = 0;
    bool m_haveHash = false;
};

} // namespace synth
