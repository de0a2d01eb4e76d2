/*
 * Keeps a sequence's ring counters inside its AnimSettings, rebuilds a FrameRing and a FrameFiles
 * from them on each use, and writes the changed counters back after each ring operation. Received
 * pictures are optionally overlaid, stamped with their info, written as frame files and optionally
 * copied into per-slot buffers; frame() serves those buffers first and falls back to reading the
 * file. Every operation that changes which slot holds which frame frees all buffers first, because
 * buffers are indexed by slot.
 */
#include "anim_sequence.h"

#include "imaging/overlay_mask.h"

#include "dat_file.h"
#include "geo/dat_file.h"
#include "platform/station_dir.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <new>

namespace anim {

// A sequence not yet saved keeps its frames in the station directory: the
// working directory is wherever the program happened to be started (the
// installation folder, from a desktop menu).
Sequence::Sequence() : m_dir(platform::StationDir::path()) {}

// The counters live only in the settings; each call builds a fresh copy, so changes made to it
// must be written back.
FrameRing Sequence::ring() const {
    return FrameRing{m_settings.maxImages, m_settings.currentImages, m_settings.startImage};
}

// A new FrameFiles on each call, so a changed saveName or directory takes effect at once.
FrameFiles Sequence::files(FrameFileOps* ops) const {
    return FrameFiles(m_dir, QString::fromStdString(m_settings.saveName), ops);
}

std::string readFrameText(const QString& path) {
    QFile f(path);
    // Needs at least one byte at the text offset; reads up to 40 bytes and stops at the first NUL.
    if (!f.open(QIODevice::ReadOnly) || f.size() < qint64(kFrameTextOffset + 1))
        return {};
    if (!f.seek(qint64(kFrameTextOffset)))
        return {};
    const QByteArray bytes = f.read(qint64(kFrameTextBytes));
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end);
}

std::string Sequence::frameText(int slot) const {
    const QString p = files().existingPath(slot);
    return p.isEmpty() ? std::string() : readFrameText(p);
}

AddResult Sequence::addReceivedImage(std::span<const std::uint8_t> pixelsBottomUp,
                                     const std::string& name, int satelliteType,
                                     const std::string& text) {
    // Cut at the first NUL and to at most 39 characters before it is compared and stored.
    const std::string newText = text.substr(0, std::min(text.find('\0'), kFrameTextBytes - 1));
    // Only the newest frame is compared, so a repeat of an older frame is still added.
    if (m_settings.ignoreDupFrames && count() > 0) {
        const QString newest = files().existingPath(ring().newest());
        // An unreadable newest frame never blocks a new picture.
        if (!newest.isEmpty() && QFile(newest).size() > qint64(kFrameTextOffset) &&
            readFrameText(newest) == newText)
            return AddResult::Duplicate;
    }

    // The counters move before the file is written, which is why a failed write still advances the
    // ring.
    FrameRing r = ring();
    const unsigned slot = r.addSlot();
    m_settings.currentImages = r.count;
    m_settings.startImage = r.start;

    geodoc::GeoPicture picture;
    // A short input fills only its own bytes of the picture.
    const std::size_t n = std::min(pixelsBottomUp.size(), kFrameBytes);
    std::copy_n(pixelsBottomUp.begin(), n, picture.pixels().begin());
    const bool overlay = m_settings.overlayName != kNoFile;
    if (overlay) {
        // A mask that cannot be loaded changes no pixel, but the frame is still
        // recorded as coded for one: the sequence's palette expects that coding.
        imaging::OverlayMask mask;
        if (mask.load(QString::fromStdString(m_settings.overlayName)))
            mask.burnPicture(picture.pixels());
    }
    picture.setPictureInfo(name, overlay ? 1 : 0, satelliteType, newText);

    AddResult result = AddResult::Added;
    // m_buffers grows to maxImages on first use; addSlot returns a slot below maxImages, so the
    // index stays in range.
    if (m_settings.keepInMemory) {
        if (m_buffers.size() < m_settings.maxImages)
            m_buffers.resize(m_settings.maxImages);
        auto& buffer = m_buffers[slot];
        try {
            if (!buffer)
                buffer = std::make_unique<std::vector<std::uint8_t>>(kFrameBytes);
            std::copy(picture.pixels().begin(), picture.pixels().end(), buffer->begin());
        } catch (const std::bad_alloc&) {
            buffer.reset();
            // The file is still written, and a failed write below overrides this result.
            result = AddResult::NoMemory;
        }
    } else if (slot < m_buffers.size()) {
        // Without memory keeping, any stale buffer for this slot is dropped so frame() reads the
        // new file.
        m_buffers[slot].reset();
    }
    if (!geodoc::writeDatFile(files().path(static_cast<int>(slot)), picture))
        return AddResult::NotWritten;
    return result;
}

const std::vector<std::uint8_t>* Sequence::frame(int slot) {
    // Slots holding no frame give null before any file is touched.
    if (ring().positionOf(slot) < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(slot);
    if (index < m_buffers.size() && m_buffers[index])
        return m_buffers[index].get();
    // A .DAX left by an unfinished renumbering is read as well.
    const QString p = files().existingPath(slot);
    if (p.isEmpty())
        return nullptr;
    geodoc::GeoPicture picture;
    if (!geodoc::readDatFile(p, picture))
        return nullptr;
    const auto pixels = picture.pixels();
    if (m_settings.keepInMemory) {
        if (m_buffers.size() < m_settings.maxImages)
            m_buffers.resize(m_settings.maxImages);
        m_buffers[index] =
            std::make_unique<std::vector<std::uint8_t>>(pixels.begin(), pixels.end());
        return m_buffers[index].get();
    }
    // One scratch vector is reused by every uncached call, which is why the pointer lasts only
    // until the next call.
    m_scratch.assign(pixels.begin(), pixels.end());
    return &m_scratch;
}

bool Sequence::setMaximum(unsigned maximum, FrameFileOps* ops) {
    maximum = std::clamp(maximum, 1u, kMaxFrames);
    // With no frames there is nothing to renumber: only the maximum changes, and start returns to
    // 0.
    if (count() == 0) {
        m_settings.maxImages = maximum;
        m_settings.startImage = 0;
        return true;
    }
    // Buffers are indexed by slot and renumbering changes slots, so they go first; frames reload
    // from their files later, even when renumbering fails.
    freeBuffers();
    FrameRing r = ring();
    if (!files(ops).renumber(r, maximum))
        return false;
    // Written back only on success; on failure the settings keep the old ring.
    m_settings.maxImages = r.maximum;
    m_settings.currentImages = r.count;
    m_settings.startImage = r.start;
    return true;
}

bool Sequence::deleteFrame(unsigned position, FrameFileOps* ops) {
    // Freed first for the same reason as in setMaximum.
    freeBuffers();
    FrameRing r = ring();
    if (!files(ops).deleteFrame(r, position))
        return false;
    m_settings.currentImages = r.count;
    m_settings.startImage = r.start;
    return true;
}

void Sequence::deleteAll() {
    freeBuffers();
    FrameRing r = ring();
    files().deleteAll(r);
    m_settings.currentImages = 0;
    m_settings.startImage = 0;
}

void Sequence::freeBuffers() {
    m_buffers.clear();
    m_scratch.clear();
    // clear keeps the capacity; shrink_to_fit asks to release the frame-sized allocation.
    m_scratch.shrink_to_fit();
}

} // namespace anim
