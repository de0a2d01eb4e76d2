/*
 * Runs the decoding core over a whole stream and, each time the environment calls onBlock, copies
 * the lines the core has published in its line ring into the current picture. decodeWith builds a
 * fresh shared state in WaitingForImage, hooks poll to the block callback and runs the core to the
 * end. poll begins a picture once the core has switched to ReadingImage, copies new slots, and
 * ends the picture when no new line came and the signal watch reports the signal gone. endPicture
 * keeps only pictures of more than kMinimumSavedLines lines and sets the state back to
 * WaitingForImage, so the core searches for the next start in the same stream.
 */
#include "polar_stream_decoder.h"

#include "stream_environment.h"

namespace polar {

PolarStreamDecoder::PolarStreamDecoder(const PolarParameters& parameters, long long startMs)
    : m_parameters(parameters), m_startMs(startMs) {}

std::vector<std::unique_ptr<PolarPicture>>
PolarStreamDecoder::decode(std::span<const std::uint8_t> samples) {
    polar::StreamEnvironment environment(samples, m_startMs);
    return decodeWith(environment);
}

std::vector<std::unique_ptr<PolarPicture>>
PolarStreamDecoder::decode(receiver::SampleSource& source) {
    polar::StreamEnvironment environment(source, m_startMs);
    return decodeWith(environment);
}

std::vector<std::unique_ptr<PolarPicture>>
PolarStreamDecoder::decodeWith(polar::StreamEnvironment& environment) {
    // The shared state is local to this run; m_shared points at it only until it is set back to
    // null before returning.
    PolarShared shared;
    shared.setParameters(m_parameters);
    shared.state.store(PolarState::WaitingForImage);
    // A negative last slot means nothing is published yet, so copyPublished stops at once.
    shared.ring.setLastSlot(-1);
    m_shared = &shared;
    m_pictures.clear();
    m_begun = false;

    // Each block the environment processes calls poll on this same thread, in place of the
    // window's 250 ms timer.
    environment.onBlock = [this] { poll(); };
    PolarDecoderCore core(shared, environment);
    core.run();
    m_counters = core.counters();

    // The decoder has stopped, so the slot it published last is complete too.
    if (m_begun && shared.state.load() == PolarState::ReadingImage) {
        // Unlike poll's copy, this one takes the last published slot as well, then keeps or drops
        // the picture by its line count.
        copyPublished(true);
        endPicture();
    }
    m_shared = nullptr;
    return std::move(m_pictures);
}

void PolarStreamDecoder::beginPicture() {
    const PolarGeometry g = geometryOf(m_parameters.satelliteType);
    m_picture = std::make_unique<PolarPicture>(g.type);
    m_picture->setAscending(m_parameters.ascending);
    m_picture->setNamePrefix(m_parameters.satelliteName.isEmpty() ? QStringLiteral("Polar")
                                                                  : m_parameters.satelliteName);
    m_cursor = 0;
    m_lines = 0;
    // Ascending pictures fill from the bottom up: m_row starts at height - 1 (2399 for NOAA) and
    // copyPublished decrements it.
    m_row = m_parameters.ascending ? g.height - 1 : 0;
    m_line.assign(static_cast<std::size_t>(g.lineWidth), 0);
    // With the cursor back at slot 0 and no slot marked published, copying waits until the core
    // publishes a slot again.
    m_shared->ring.setLastSlot(-1);
    m_begun = true;
}

void PolarStreamDecoder::poll() {
    PolarShared& s = *m_shared;
    // Only ReadingImage has lines to copy; waiting, delaying and drain states leave the picture
    // untouched.
    if (s.state.load() != PolarState::ReadingImage)
        return;
    if (!m_begun)
        beginPicture();
    const int before = m_lines;
    copyPublished(false);
    // Copying either ended the picture (it filled) or brought new lines; only a poll with nothing
    // new checks for a lost signal.
    if (!m_begun || m_lines != before)
        return;
    // Nothing new: has the signal or the sync gone?
    if (s.signalGone() && m_lines > 0) {
        // m_row has already moved one past the last stored row, so the row is stepped back:
        // descending after 500 lines m_row is 500 and the last row is 499.
        m_picture->endedBySilence(m_parameters.ascending ? m_row + 1 : m_row - 1);
        endPicture();
    }
}

void PolarStreamDecoder::copyPublished(bool includingLast) {
    PolarShared& s = *m_shared;
    const int slotCount = s.ring.slotCount();
    while (m_begun && s.state.load() == PolarState::ReadingImage && slotCount > 0) {
        const int last = s.ring.lastSlot();
        // The last published slot is skipped unless asked for, since poll may see it while the
        // core is still filling it.
        if (last < 0 || (m_cursor == last && !includingLast))
            break;
        bool withoutSignal = false;
        s.ring.copySlot(m_cursor, m_line, &withoutSignal);
        m_picture->storeRow(m_row, m_line);
        if (withoutSignal)
            m_picture->markRowWithoutSignal(m_row);
        const bool wasLast = m_cursor == last;
        // The cursor wraps at the ring's size, 2400 slots for NOAA and Meteor, 4800 for Okean.
        m_cursor = (m_cursor + 1) % slotCount;
        m_picture->setLineCount(++m_lines);
        const int height = m_picture->height();
        m_row += m_parameters.ascending ? -1 : 1;
        // A full picture ends here: descending NOAA after row 2399 reaches 2400, ascending after
        // row 0 reaches -1.
        if (m_row < 0 || m_row >= height) {
            endPicture();
            break;
        }
        if (wasLast)
            break;
    }
}

void PolarStreamDecoder::endPicture() {
    PolarShared& s = *m_shared;
    // Clearing the silence and hiss counts keeps the next picture from ending at once on the old
    // counts.
    s.resetSignalWatch();
    m_picture->setLineCount(m_lines);
    m_picture->setFirstLineTime(s.pictureStartTime.load());
    m_picture->makeHistogram();
    // Ten lines or fewer are dropped; the picture is released either way.
    if (m_lines > kMinimumSavedLines)
        m_pictures.push_back(std::move(m_picture));
    m_picture.reset();
    m_begun = false;
    // Wait for the next picture start in the same stream.
    s.state.store(PolarState::WaitingForImage);
}

} // namespace polar
