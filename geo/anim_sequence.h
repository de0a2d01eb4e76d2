#pragma once
// An animation sequence without its windows: settings, reception times, the
// ring of frame files and the frames held in memory.
//
// Frame files have the layout of a geostationary picture file: 800 lines of 840
// bytes, top line first, then name, overlay flag, satellite type and the 40-byte
// picture text at offset 672084. In memory frames are held bottom line first,
// like every geostationary picture.

#include "anim_file.h"
#include "anim_ring.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace anim {

inline constexpr int kFrameWidth = 840;
inline constexpr int kFrameLines = 800;
inline constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kFrameWidth) * kFrameLines;
inline constexpr std::size_t kFrameTextOffset = 672084;
inline constexpr std::size_t kFrameTextBytes = 40;

enum class AddResult {
    Added,
    Duplicate,  // same picture text as the newest frame, and duplicates are ignored
    NoMemory,   // the slot's buffer could not be allocated
    NotWritten, // the file could not be created: the ring moved on regardless
};

// Owned by its document on the user-interface thread.
class Sequence {
public:
    Sequence();

    AnimSettings& settings() { return m_settings; }
    const AnimSettings& settings() const { return m_settings; }
    ReceptionTimes& times() { return m_times; }
    const ReceptionTimes& times() const { return m_times; }

    // The directory of the sequence file; the station directory before the
    // sequence has one.
    void setDirectory(const QDir& dir) { m_dir = dir; }
    const QDir& directory() const { return m_dir; }

    FrameRing ring() const;
    FrameFiles files(FrameFileOps* ops = nullptr) const;
    unsigned count() const { return m_settings.currentImages; }

    // A finished picture, bottom line first (kFrameBytes), with its name,
    // satellite type and 40-byte text.
    AddResult addReceivedImage(std::span<const std::uint8_t> pixelsBottomUp,
                               const std::string& name, int satelliteType, const std::string& text);

    // The slot's frame, bottom line first, or null when its file is missing or
    // unreadable. The pointer stays valid until the next call or change.
    const std::vector<std::uint8_t>* frame(int slot);
    // The 40-byte text of a frame file, empty when it has none.
    std::string frameText(int slot) const;

    // Settings changes with effects on the files.
    bool setMaximum(unsigned maximum, FrameFileOps* ops = nullptr);
    bool deleteFrame(unsigned position, FrameFileOps* ops = nullptr);
    void deleteAll();
    void freeBuffers();

private:
    AnimSettings m_settings;
    ReceptionTimes m_times;
    QDir m_dir;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> m_buffers;
    std::vector<std::uint8_t> m_scratch;
};

// Reads the 40-byte picture text of a frame file; empty when the file is too
// short or cannot be read.
std::string readFrameText(const QString& path);

} // namespace anim
