#include "polar_decoder_core.h"

#include "channel_command.h"

#include "receiver/signal_gaps.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace polar {

namespace {

constexpr int kSuspendedPollMs = 50;
constexpr int kDrainPauseMs = 100;
// A sample at or below this is silence (no carrier on the interface's output).
constexpr int kSilence = 10;

// NOAA "Every Line": the line is read 12 samples short, then sync A of the next
// line is looked for as rising and falling steps of more than 20 levels; two
// cycles seen and the signal back in black means the line is in step.
constexpr int kNoaaEveryLineSamples = 2388;
constexpr int kNoaaStep = 20;
constexpr int kNoaaBlack = 65;
constexpr int kNoaaSyncEdges = 4;
constexpr int kNoaaResyncLimit = 60;
// A sync found later than this after the line needs the correlator.
constexpr int kNoaaResyncSlack = 40;

// Meteor lines: a sync region of 150 samples and 2250 picture samples.
constexpr int kMeteorSyncSamples = 150;
constexpr int kMeteorPictureSamples = 2250;
constexpr int kMeteorStep = 70;
constexpr int kMeteorDark = 85;
constexpr int kMeteorDarkRun = 20;

// Okean lines: 1200 samples, of which the sync region takes the last 80 when
// the line is read asynchronously.
constexpr int kOkeanAsyncSamples = 1120;

} // namespace

PolarDecoderCore::PolarDecoderCore(PolarShared& shared, PolarEnvironment& environment)
    : m_shared(shared), m_env(environment) {}

// --- samples -----------------------------------------------------------------

void PolarDecoderCore::refill() {
    if (m_lostLeft > 0) {
        serveSilence();
        return;
    }
    const auto began = std::chrono::steady_clock::now();
    bool fresh = false;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (!m_env.running())
            break;
        if (m_env.readBlock(m_scratch)) {
            fresh = true;
            break;
        }
    }
    if (!fresh) {
        // Silence for the time nothing could be read: the old block served again
        // would be stored as picture lines that never came.
        m_lostLeft = std::max(kBlockSize, m_env.noBlock(began));
        serveSilence();
        return;
    }
    m_block = m_scratch;
    measureLevel();
    m_left = kBlockSize;
    m_counters.samples += kBlockSize;
    m_running = m_env.running();
    m_env.afterBlock();
}

void PolarDecoderCore::serveSilence() {
    const int n = std::min(kBlockSize, m_lostLeft);
    m_lostLeft -= n;
    m_lostSamples += static_cast<std::uint64_t>(n);
    m_block.fill(0);
    measureLevel();
    // The block's last n samples are served.
    m_left = n;
    m_counters.samples += n;
    m_running = m_env.running();
    m_env.afterBlock();
}

void PolarDecoderCore::take(std::uint8_t* out, int count) {
    while (count > 0) {
        if (m_left == 0)
            refill();
        const int n = std::min(count, m_left);
        std::memcpy(out, m_block.data() + (kBlockSize - m_left), static_cast<std::size_t>(n));
        m_left -= n;
        out += n;
        count -= n;
    }
}

void PolarDecoderCore::discard(int count) {
    while (count > 0) {
        if (m_left == 0)
            refill();
        const int n = std::min(count, m_left);
        m_left -= n;
        count -= n;
    }
}

void PolarDecoderCore::purge() {
    m_env.purgeInput();
    m_left = 0;
}

void PolarDecoderCore::measureLevel() {
    // Pairs at even offsets, the block's last pair left out. The count runs on
    // from the shared value, so that the window's reset at the end of a picture
    // holds.
    int count = m_shared.noSignalCount.load(std::memory_order_relaxed);
    for (int i = 0; i + 4 <= kBlockSize; i += 2)
        count = m_block[static_cast<std::size_t>(i)] <= kSilence ? count + 1 : 0;
    m_shared.noSignalCount.store(count, std::memory_order_release);
}

// --- commands ----------------------------------------------------------------

void PolarDecoderCore::sendBytes(const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes)
        m_env.sendCommand(b);
}

void PolarDecoderCore::sendChannelCommand() {
    sendBytes(channelCommand(m_params.channelCode, m_params.input, m_env.interfaceType()));
}

// --- the picture cycle -------------------------------------------------------

void PolarDecoderCore::run() {
    m_running = m_env.running();
    drain();
    while (m_running) {
        runPictureCycle();
        drain();
    }
}

void PolarDecoderCore::drain() {
    while (m_running) {
        const int s = state();
        if (!isDrainState(s))
            return;
        if (s == PolarState::Suspended || m_env.portReadElsewhere()) {
            // The geostationary side reads the port meanwhile.
            m_running = m_env.pauseMs(kDrainPauseMs);
            continue;
        }
        discard(kDrainSamples);
    }
}

void PolarDecoderCore::runPictureCycle() {
    m_params = m_shared.parameters();
    m_geometry = geometryOf(m_params.satelliteType);
    // A picture that reached its line maximum with the state still ReadingImage
    // goes on from slot 0 without a new start. Its lines stay in step: nothing
    // buffered is purged and no delay is waited out.
    const bool continuing = state() == PolarState::ReadingImage;

    m_correlator.reset();
    m_lineKeeper.reset();
    m_meteorStart.reset();
    m_whiteBar.reset();
    m_stripes.resetAll();
    m_resynchronising = false;
    if (!m_shared.ring.allocate(m_geometry.ringSlots, m_geometry.lineWidth))
        m_shared.ringAllocationFailed.store(true, std::memory_order_release);

    sendChannelCommand();
    if (m_env.interfaceType() == receiver::InterfaceType::C && m_env.levelControl())
        m_env.setReceiverLevel(m_params);

    if (!continuing) {
        if (m_params.delayEnabled)
            runStartDelay();
        purge();
    }
    startSearch(false);

    m_shared.pictureStartTime.store(m_env.nowMs() / 1000, std::memory_order_release);
    m_line.fill(0);
    int slot = 0;
    int lines = 0;
    int hissPairs = 0;
    m_shared.resetSignalWatch();
    m_shared.syncLost.store(false, std::memory_order_release);

    while (m_running && state() == PolarState::ReadingImage && lines < m_geometry.height) {
        const std::uint64_t lostBefore = m_lostSamples;
        acquireLine();
        if (!m_running)
            break; // the stream ended inside this line
        const bool silent = m_lostSamples != lostBefore || receiver::isSilentLine(m_line);
        const bool hiss = !silent && receiver::isHissLine(m_line);
        // Hiss after a pass never reads as silence, so it is counted by itself:
        // a picture ends when its signal ends, whichever way the receiver hears
        // the empty channel.
        hissPairs = hiss ? hissPairs + kLineBufferSamples / 2 : 0;
        m_shared.hissCount.store(hissPairs, std::memory_order_release);
        const bool withoutSignal = silent || hiss;
        storeLine(slot);
        m_shared.ring.publish(slot, withoutSignal);
        m_env.lineStored(slot);
        if (++slot == m_geometry.ringSlots)
            slot = 0;
        ++lines;
    }
    sendBytes(endCommand(m_params.input, m_env.interfaceType()));
}

void PolarDecoderCore::runStartDelay() {
    purge();
    m_shared.pictureStartTime.store(m_env.nowMs() / 1000, std::memory_order_release);
    // The delay counts from a picture start actually found; a search ended by
    // the window (or an unsynchronised start) has nothing to wait for.
    if (!startSearch(false))
        return;
    m_shared.delayRemaining.store(m_params.delaySeconds, std::memory_order_release);
    int expected = PolarState::ReadingImage;
    if (!m_shared.state.compare_exchange_strong(expected, PolarState::Delaying,
                                                std::memory_order_acq_rel))
        return;
    const long long startMs = m_env.nowMs();
    while (m_running && state() == PolarState::Delaying) {
        discard(kDrainSamples);
        const long long elapsed = (m_env.nowMs() - startMs) / 1000;
        const int remaining = m_params.delaySeconds - static_cast<int>(elapsed);
        m_shared.delayRemaining.store(remaining, std::memory_order_release);
        if (remaining <= 0) {
            expected = PolarState::Delaying;
            m_shared.state.compare_exchange_strong(expected, PolarState::WaitingForImage,
                                                   std::memory_order_acq_rel);
            break;
        }
    }
}

// --- start searches ----------------------------------------------------------

bool PolarDecoderCore::searchGoesOn() {
    while (m_running) {
        const int s = state();
        if (s == PolarState::WaitingForImage)
            return true;
        if (s == PolarState::ReadingImage)
            return m_resynchronising;
        if (s != PolarState::Suspended)
            return false;
        // The port is lent away: read nothing until it comes back, then tune the
        // receiver again, since the other side will have retuned it.
        while (state() == PolarState::Suspended && m_env.pauseMs(kSuspendedPollMs)) {
        }
        m_running = m_env.running();
        if (m_running && state() == PolarState::WaitingForImage)
            sendChannelCommand();
    }
    return false;
}

void PolarDecoderCore::countExamined(long long& examined, bool withTimeout) {
    if (++examined == kSyncLostSamples && withTimeout)
        m_shared.syncLost.store(true, std::memory_order_release);
}

bool PolarDecoderCore::startSearch(bool withTimeout) {
    const bool resync = m_resynchronising;
    bool found = false;
    switch (m_geometry.type) {
    case kMeteor:
        found = searchMeteor(withTimeout);
        break;
    case kOkean:
        found = searchOkean(withTimeout);
        break;
    default:
        found = searchNoaa(withTimeout);
        break;
    }
    if (resync) {
        m_resynchronising = false;
    } else if (found) {
        // Unless the window has meanwhile ended the wait (AutosaveWaiting) or
        // started reading by hand.
        int expected = PolarState::WaitingForImage;
        m_shared.state.compare_exchange_strong(expected, PolarState::ReadingImage,
                                               std::memory_order_acq_rel);
    }
    return found;
}

bool PolarDecoderCore::searchNoaa(bool withTimeout) {
    long long examined = 0;
    while (searchGoesOn()) {
        if (examined == 0)
            ++(m_resynchronising ? m_counters.resyncSearches : m_counters.pictureSearches);
        const std::uint8_t sample = next();
        countExamined(examined, withTimeout);
        if (m_correlator.push(sample)) {
            // Reading starts where the correlation peaked.
            discard(m_correlator.peakPosition());
            return true;
        }
    }
    return false;
}

bool PolarDecoderCore::searchMeteor(bool withTimeout) {
    long long examined = 0;
    while (searchGoesOn()) {
        if (examined == 0)
            ++(m_resynchronising ? m_counters.resyncSearches : m_counters.pictureSearches);
        const int edges = m_meteorStart.push(next());
        countExamined(examined, withTimeout);
        // The step that ends the sync region is the seventh edge or later.
        if (edges >= 7 && edges <= 9)
            return true;
    }
    return false;
}

bool PolarDecoderCore::searchOkean(bool withTimeout) {
    // Each search counts its own bar: a run left over from the search before a
    // start delay must not end this one on its first bright sample.
    if (!m_resynchronising) {
        m_whiteBar.reset();
        m_stripeRows.reset();
    }
    const bool stripes = m_params.okeanSync == OkeanSyncType::Stripes;
    long long examined = 0;
    while (searchGoesOn()) {
        if (examined == 0)
            ++(m_resynchronising ? m_counters.resyncSearches : m_counters.pictureSearches);
        const std::uint8_t sample = next();
        countExamined(examined, withTimeout);
        if (!stripes) {
            if (m_whiteBar.push(sample, withTimeout))
                return true;
            continue;
        }
        // Within a picture the line resync looks where the stripes must be; a
        // picture start must find them holding from line to line.
        const bool detected = m_stripes.push(sample);
        if (m_resynchronising ? detected : m_stripeRows.push(detected))
            return true;
    }
    return false;
}

// --- lines -------------------------------------------------------------------

void PolarDecoderCore::acquireLine() {
    std::uint8_t* line = m_line.data();
    switch (m_geometry.type) {
    case kMeteor:
        if (!m_params.asynchronous) {
            take(line, kLineBufferSamples);
        } else if (m_params.meteorSync == MeteorSyncType::Type35) {
            // The first 150 positions are never written: the sync region.
            take(line + kMeteorSyncSamples, kMeteorPictureSamples);
            meteor35Sync();
        } else {
            take(line, kMeteorPictureSamples);
            meteor221Sync();
        }
        break;
    case kOkean:
        if (!m_params.asynchronous) {
            take(line, kOkeanGeometry.lineWidth);
        } else {
            take(line, kOkeanAsyncSamples);
            okeanResync();
        }
        break;
    default:
        if (!m_params.noaaEveryLine) {
            take(line, kLineBufferSamples);
        } else if (m_env.onSatelliteClock()) {
            keepNoaaLine();
        } else {
            take(line, kNoaaEveryLineSamples);
            noaaLineResync();
        }
        break;
    }
}

void PolarDecoderCore::noaaLineResync() {
    int previous = next();
    int examined = 1;
    int edges = 0;
    bool expectRise = true;
    for (int n = 1;; ++n) {
        const int current = next();
        ++examined;
        const int d = current - previous;
        if (expectRise && d > kNoaaStep) {
            ++edges;
            expectRise = false;
        } else if (!expectRise && d < -kNoaaStep) {
            ++edges;
            expectRise = true;
        }
        const int s = state();
        if ((edges >= kNoaaSyncEdges && current <= kNoaaBlack && previous <= kNoaaBlack) ||
            n >= kNoaaResyncLimit || s == PolarState::Idle || s == PolarState::AutosaveWaiting ||
            s == PolarState::Armed || !m_running)
            break;
        previous = current;
    }
    if (examined > kNoaaResyncSlack) {
        m_resynchronising = true;
        startSearch(true);
    }
}

// Every Line on a stream in the satellite's time: whole lines, moved only when
// sync A has jumped.
void PolarDecoderCore::keepNoaaLine() {
    const std::span<std::uint8_t, kLineBufferSamples> line(m_line);
    const int carried = m_lineKeeper.takeCarried(line);
    take(line.data() + carried, kLineBufferSamples - carried);
    const int shift = m_lineKeeper.shiftFor(line);
    if (shift > 0) {
        std::memmove(line.data(), line.data() + shift,
                     static_cast<std::size_t>(kLineBufferSamples - shift));
        take(line.data() + kLineBufferSamples - shift, shift);
    } else if (shift < 0) {
        m_lineKeeper.moveBack(line, -shift);
    }
    m_lineKeeper.remember(line);
}

bool PolarDecoderCore::meteor35Attempt(bool second) {
    auto ended = [this](bool idleToo) {
        const int s = state();
        return !m_running || s == PolarState::AutosaveWaiting || s == PolarState::Armed ||
               (idleToo && s == PolarState::Idle);
    };
    // The tone burst: four or five edges in the last 32 smoothed samples.
    m_meteorLine35.reset();
    int n = 0;
    int last = 0;
    while (!ended(false)) {
        last = next();
        const int edges = m_meteorLine35.push(static_cast<std::uint8_t>(last));
        ++n;
        if (edges == 4 || edges == 5 || (second && n >= kMeteorSyncSamples))
            break;
    }
    // The black gap after the burst: 20 dark samples in a row.
    int smoothed = m_meteorLine35.smoothed();
    int low = 0;
    while (!ended(true)) {
        last = next();
        smoothed = (last + smoothed) / 2;
        low = smoothed < kMeteorDark ? low + 1 : 0;
        ++n;
        if (low >= kMeteorDarkRun || n >= 200)
            break;
    }
    // The step to white that opens the picture.
    int m = 0;
    int previous = last;
    while (!ended(true)) {
        const int sample = next();
        ++m;
        if (sample - previous >= kMeteorStep || m >= 20)
            break;
        previous = sample;
    }
    return n + m > 130 && n + m < 170 && m < 10;
}

void PolarDecoderCore::meteor35Sync() {
    if (meteor35Attempt(false)) {
        ++m_counters.acceptedMeteorSyncs;
        return;
    }
    meteor35Attempt(true);
}

void PolarDecoderCore::meteor221Sync() {
    m_meteorLine221.reset();
    for (int examined = 1; m_running; ++examined) {
        const int edges = m_meteorLine221.push(next());
        if ((edges >= 7 && edges <= 11) || examined >= kMeteorSyncSamples)
            break;
    }
    // The sinusoidal burst never rises by 70 between two samples; the step into
    // the picture does.
    int previous = next();
    for (int taken = 1; m_running; ++taken) {
        const int s = state();
        if (s == PolarState::Idle || s == PolarState::AutosaveWaiting)
            break;
        const int sample = next();
        if (sample - previous >= kMeteorStep || taken >= 300)
            break;
        previous = sample;
    }
}

void PolarDecoderCore::okeanResync() {
    m_whiteBar.reset();
    m_stripes.reset();
    m_resynchronising = true;
    startSearch(true);
}

void PolarDecoderCore::storeLine(int slot) {
    const std::span<std::uint8_t> out = m_shared.ring.slotForWriting(slot);
    if (out.size() < static_cast<std::size_t>(m_geometry.lineWidth))
        return;
    const bool reversed = m_params.ascending;
    if (m_geometry.type == kNoaa) {
        resampleNoaaLine(m_line, out.first<kNoaaWidth>(), reversed);
        return;
    }
    const auto width = static_cast<std::size_t>(m_geometry.lineWidth);
    if (reversed)
        std::reverse_copy(m_line.begin(), m_line.begin() + static_cast<long>(width), out.begin());
    else
        std::copy(m_line.begin(), m_line.begin() + static_cast<long>(width), out.begin());
}

} // namespace polar
