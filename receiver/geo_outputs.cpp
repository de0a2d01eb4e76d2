#include "geo_outputs.h"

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
    if (state.load(std::memory_order_acquire) != expected)
        return false;
    m_text = {name.left(kMaxNameChars), title.left(kMaxTitleChars)};
    pictureType.store(static_cast<int>(layout), std::memory_order_release);
    lastLine.store(lineBeforeFirst(layout), std::memory_order_release);
    return state.compare_exchange_strong(expected, GeoState::ReadingImage,
                                         std::memory_order_acq_rel);
}

bool GeoOutputs::startNow() {
    std::lock_guard lock(m_mutex);
    int current = state.load(std::memory_order_acquire);
    while (current == GeoState::WaitingForTone || current == GeoState::Synchronizing) {
        const auto layout = static_cast<GeoSatellite>(pictureType.load(std::memory_order_acquire));
        lastLine.store(lineBeforeFirst(layout), std::memory_order_release);
        if (state.compare_exchange_weak(current, GeoState::ReadingImage,
                                        std::memory_order_acq_rel)) {
            m_text = {QStringLiteral("ASYNC"), QString()};
            return true;
        }
    }
    return false;
}

std::shared_ptr<std::uint8_t[]> GeoOutputs::buffer() const {
    std::lock_guard lock(m_mutex);
    return m_buffer;
}

void GeoOutputs::setBuffer(std::shared_ptr<std::uint8_t[]> buffer) {
    std::lock_guard lock(m_mutex);
    m_buffer = std::move(buffer);
}

void GeoOutputs::publishFinished(const std::uint8_t* buffer) {
    std::lock_guard lock(m_mutex);
    m_finished.pixels.assign(buffer, buffer + kGeoPixels);
    m_finished.text = m_text;
    m_finished.pictureType = pictureType.load(std::memory_order_acquire);
    m_finished.startTimeMs = startTimeMs.load(std::memory_order_acquire);
    ++m_finished.serial;
}

FinishedPicture GeoOutputs::finishedPicture() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

} // namespace receiver
