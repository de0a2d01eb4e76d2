/*
 * Keeps every shared field of a picture's publication behind one mutex, beside the atomics the
 * window polls without locking. The worker moves the state to ReadingImage through publishHeader,
 * or the window does so through startNow; each path resets the gaps and counts a new picture.
 * Lines then go in through publishLine and out through copyLine. publishFinished snapshots the
 * picture into a bounded queue that takeFinished empties.
 */
#include "geo_outputs.h"

#include <algorithm>
#include <iterator>

namespace receiver {

PictureText GeoOutputs::pictureText() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

void GeoOutputs::setPictureText(const QString& name, const QString& title) {
    std::lock_guard lock(m_mutex);
    m_text = {name.left(kMaxNameChars), title.left(kMaxTitleChars)};
}

bool GeoOutputs::publishHeader(const QString& name, const QString& title, GeoSatellite layout) {
    std::lock_guard lock(m_mutex);
    int expected = GeoState::Synchronizing;
    // Checked under the lock, so startNow, which holds the same lock, cannot slip in; the exchange
    // still fails if the state was changed without the lock, as the worker's startUp does.
    if (state.load(std::memory_order_acquire) != expected)
        return false;
    m_text = {name.left(kMaxNameChars), title.left(kMaxTitleChars)};
    beginPicture();
    pictureType.store(static_cast<int>(layout), std::memory_order_release);
    lastLine.store(lineBeforeFirst(layout), std::memory_order_release);
    return state.compare_exchange_strong(expected, GeoState::ReadingImage,
                                         std::memory_order_acq_rel);
}

bool GeoOutputs::startNow() {
    std::lock_guard lock(m_mutex);
    int current = state.load(std::memory_order_acquire);
    // compare_exchange_weak may fail spuriously; each failure reloads current, so the loop retries
    // only while the state is still one a start may leave.
    while (current == GeoState::WaitingForTone || current == GeoState::Synchronizing) {
        const auto layout = static_cast<GeoSatellite>(pictureType.load(std::memory_order_acquire));
        // Set before the swap, so a window that sees ReadingImage never sees a line index left
        // over from the previous picture.
        lastLine.store(lineBeforeFirst(layout), std::memory_order_release);
        if (state.compare_exchange_weak(current, GeoState::ReadingImage,
                                        std::memory_order_acq_rel)) {
            m_text = {QStringLiteral("ASYNC"), QString()};
            beginPicture();
            return true;
        }
    }
    return false;
}

void GeoOutputs::beginPicture() {
    m_gaps.clear();
    ++m_pictureSerial;
}

void GeoOutputs::publishLine(int line, const std::uint8_t* buffer, bool withoutSignal) {
    if (line < 0 || line >= kGeoHeight)
        return;
    const auto offset = static_cast<std::size_t>(kGeoHeight - 1 - line) * kGeoWidth;
    std::lock_guard lock(m_mutex);
    // Allocated on the first line, which is why copyLine fails before one is published.
    if (m_lines.size() != static_cast<std::size_t>(kGeoPixels))
        m_lines.assign(kGeoPixels, 0);
    std::copy_n(buffer + offset, kGeoWidth, m_lines.begin() + static_cast<std::ptrdiff_t>(offset));
    if (withoutSignal)
        m_gaps.addRow(line);
    // Stored after the copy and under the lock, so a reader following lastLine finds the row
    // already written.
    lastLine.store(line, std::memory_order_release);
}

void GeoOutputs::settleGaps(const SignalGaps& gaps) {
    std::lock_guard lock(m_mutex);
    m_gaps = gaps;
}

bool GeoOutputs::copyLine(int line, std::span<std::uint8_t> out) const {
    if (line < 0 || line >= kGeoHeight || out.size() < static_cast<std::size_t>(kGeoWidth))
        return false;
    std::lock_guard lock(m_mutex);
    if (m_lines.size() != static_cast<std::size_t>(kGeoPixels))
        return false;
    const auto offset = static_cast<std::size_t>(kGeoHeight - 1 - line) * kGeoWidth;
    std::copy_n(m_lines.begin() + static_cast<std::ptrdiff_t>(offset), kGeoWidth, out.begin());
    return true;
}

SignalGaps GeoOutputs::gaps() const {
    std::lock_guard lock(m_mutex);
    return m_gaps;
}

int GeoOutputs::pictureSerial() const {
    std::lock_guard lock(m_mutex);
    return m_pictureSerial;
}

void GeoOutputs::publishFinished(const std::uint8_t* buffer) {
    FinishedPicture finished;
    // The pixels are copied before the lock is taken, from the worker's own buffer.
    finished.pixels.assign(buffer, buffer + kGeoPixels);
    std::lock_guard lock(m_mutex);
    finished.text = m_text;
    finished.gaps = m_gaps;
    finished.pictureType = pictureType.load(std::memory_order_acquire);
    finished.startTimeMs = startTimeMs.load(std::memory_order_acquire);
    // Pre-incremented, so the first finished picture has serial 1.
    finished.serial = ++m_finishedSerial;
    finished.pictureSerial = m_pictureSerial;
    m_finished.push_back(std::move(finished));
    while (m_finished.size() > kFinishedQueue)
        m_finished.pop_front();
}

std::vector<FinishedPicture> GeoOutputs::takeFinished() {
    std::lock_guard lock(m_mutex);
    std::vector<FinishedPicture> out(std::make_move_iterator(m_finished.begin()),
                                     std::make_move_iterator(m_finished.end()));
    m_finished.clear();
    return out;
}

} // namespace receiver
