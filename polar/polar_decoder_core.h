#pragma once
// The polar decoding core: one picture cycle after another. It tunes the
// receiver, waits out the start delay, searches for the picture start of the
// satellite type, reads the lines and keeps them in step, and hands finished
// lines to the reception window through the line ring; between pictures it
// drains the port. It runs over any PolarEnvironment, so the reception thread,
// halvex-tool and the tests share it. Owned by one thread.

#include "meteor_edge_ring.h"
#include "noaa_correlator.h"
#include "noaa_line_keeper.h"
#include "noaa_resampler.h"
#include "okean_sync.h"
#include "polar_environment.h"
#include "polar_shared.h"

#include <array>
#include <cstdint>

namespace polar {

// What the core has done, for the benchmark and the tests.
struct PolarCoreCounters {
    long long samples = 0;       // samples taken from blocks
    int pictureSearches = 0;     // start searches at the start of a picture
    int resyncSearches = 0;      // start searches within a picture
    int acceptedMeteorSyncs = 0; // 3-5 line syncs accepted at the first attempt
};

class PolarDecoderCore {
public:
    static constexpr int kBlockSize = 600;
    static constexpr int kReadAttempts = 9;
    // Draining reads a tenth of a second at a time.
    static constexpr int kDrainSamples = 480;

    PolarDecoderCore(PolarShared& shared, PolarEnvironment& environment);

    // Picture cycles until reception stops: drains while the state asks for it,
    // runs a cycle whenever it leaves the drain states.
    void run();

    // One picture cycle: set-up, commands, level, delay, start search, lines,
    // end command. Public for the tests.
    void runPictureCycle();
    // Drains while the state is 0, 6, 7 or 8.
    void drain();

    const PolarCoreCounters& counters() const { return m_counters; }
    // The line buffer: raw samples of the line being assembled.
    std::span<const std::uint8_t, kLineBufferSamples> lineBuffer() const { return m_line; }

private:
    // --- samples ---
    std::uint8_t next() {
        if (m_left == 0)
            refill();
        return m_block[static_cast<std::size_t>(kBlockSize - m_left--)];
    }
    void refill();
    void take(std::uint8_t* out, int count);
    void discard(int count);
    void purge();
    void measureLevel();

    // --- commands ---
    void sendBytes(const std::vector<std::uint8_t>& bytes);
    void sendChannelCommand();

    // --- searches ---
    int state() const { return m_shared.state.load(std::memory_order_acquire); }
    bool searchGoesOn();
    void countExamined(long long& examined, bool withTimeout);
    bool startSearch(bool withTimeout);
    bool searchNoaa(bool withTimeout);
    bool searchMeteor(bool withTimeout);
    bool searchOkean(bool withTimeout);
    void runStartDelay();

    // --- lines ---
    void acquireLine();
    void serveSilence();
    void noaaLineResync();
    void keepNoaaLine();
    bool meteor35Attempt(bool second);
    void meteor35Sync();
    void meteor221Sync();
    void okeanResync();
    void storeLine(int slot);

    PolarShared& m_shared;
    PolarEnvironment& m_env;
    PolarParameters m_params;
    PolarGeometry m_geometry = kNoaaGeometry;
    bool m_running = true;
    bool m_resynchronising = false;
    int m_noSignal = 0;

    std::array<std::uint8_t, kBlockSize> m_block{};
    std::array<std::uint8_t, kBlockSize> m_scratch{};
    int m_left = 0;
    // Silence still to serve for an outage, and all served so far.
    int m_lostLeft = 0;
    std::uint64_t m_lostSamples = 0;

    std::array<std::uint8_t, kLineBufferSamples> m_line{};

    NoaaCorrelator m_correlator;
    NoaaLineKeeper m_lineKeeper;
    MeteorEdgeRing m_meteorStart{64};
    MeteorEdgeRing m_meteorLine35{32};
    MeteorEdgeRing m_meteorLine221{64};
    OkeanWhiteBar m_whiteBar;
    OkeanStripes m_stripes;
    OkeanStripeRows m_stripeRows;

    PolarCoreCounters m_counters;
};

} // namespace polar
