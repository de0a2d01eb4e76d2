/*
 * Implements the ring counters as modular arithmetic over maximum slots, maps slots to frame file
 * names, and performs the renames that renumbering, deleting a frame and recovery need.
 * FrameFiles::move is where frames change slot: renumber and deleteFrame build old-to-new slot
 * pairs from ring positions, pass their deletions as the betweenSteps callback, and reset the
 * ring's start to 0 only after move succeeds. Every rename and removal goes through FrameFileOps;
 * takesPicture decides whether a finished picture joins a sequence.
 */
#include "anim_ring.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace anim {

// Precondition: maximum > 0. While filling, returns count and then counts up; once full, returns
// the oldest slot at start: maximum 3, start 0 gives slot 0 and moves start to 1.
unsigned FrameRing::addSlot() {
    if (count < maximum)
        return count++;
    const unsigned slot = start;
    start = (start + 1) % maximum;
    return slot;
}

int FrameRing::positionOf(int slot) const {
    if (slot < 0 || static_cast<unsigned>(slot) >= maximum)
        return -1;
    // Distance from start around the ring: with maximum 4, start 2 and count 3, slot 0 is at
    // position 2, and slot 1 is at 3, past count, so -1.
    const unsigned pos = (static_cast<unsigned>(slot) + maximum - start) % maximum;
    return pos < count ? static_cast<int>(pos) : -1;
}

int FrameRing::slotAt(unsigned position) const {
    if (position >= count)
        return -1;
    return static_cast<int>((start + position) % maximum);
}

int FrameRing::newest() const {
    if (!count)
        return -1;
    return slotAt(count - 1);
}

int FrameRing::next(int slot) const {
    if (!count)
        return kPastNewest;
    // kPastNewest and any slot holding no frame both restart at the oldest.
    if (slot == kPastNewest || positionOf(slot) < 0)
        return oldest();
    if (slot == newest())
        return kPastNewest;
    return slotAt(static_cast<unsigned>(positionOf(slot)) + 1);
}

int FrameRing::previous(int slot) const {
    if (!count)
        return kPastNewest;
    // kPastNewest has no position, so its previous is the oldest too; from the oldest, previous
    // wraps to the newest without passing kPastNewest.
    const int pos = positionOf(slot);
    if (pos < 0)
        return oldest();
    if (pos == 0)
        return newest();
    return slotAt(static_cast<unsigned>(pos) - 1);
}

QString frameFileName(const QString& saveName, int slot, bool temporary) {
    char digits[8];
    // Three zero-padded digits: slot 7 gives saveName + "007".
    std::snprintf(digits, sizeof digits, "%03d", slot);
    return saveName + QLatin1String(digits) +
           (temporary ? QStringLiteral(".DAX") : QStringLiteral(".DAT"));
}

bool FrameFileOps::rename(const QString& from, const QString& to) {
    // POSIX rename replaces the target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool FrameFileOps::remove(const QString& path) {
    return QFile::remove(path);
}

FrameFiles::FrameFiles(QDir dir, QString saveName, FrameFileOps* ops)
    : m_dir(std::move(dir)), m_saveName(std::move(saveName)), m_ops(ops ? ops : &m_defaultOps) {}

QString FrameFiles::path(int slot) const {
    return m_dir.filePath(frameFileName(m_saveName, slot));
}

QString FrameFiles::existingPath(int slot) const {
    // The final name wins when both files exist.
    const QString final = path(slot);
    if (QFile::exists(final))
        return final;
    const QString temporary = m_dir.filePath(frameFileName(m_saveName, slot, true));
    return QFile::exists(temporary) ? temporary : QString();
}

bool FrameFiles::move(const std::vector<std::pair<int, int>>& moves,
                      const std::function<void()>& betweenSteps) {
    auto temp = [&](int slot) { return m_dir.filePath(frameFileName(m_saveName, slot, true)); };
    std::vector<std::pair<int, int>> done;
    // Phase one. Temporary names matter when targets overlap sources: with start 2 of 4, the move
    // of slot 2 to 0 would otherwise overwrite slot 0 before its own move to 2.
    for (const auto& [from, to] : moves) {
        const QString source = existingPath(from);
        if (source.isEmpty())
            continue; // a frame already lost stays lost; the others still move
        if (!m_ops->rename(source, temp(to))) {
            // Undoes in reverse order, back to each frame's final name at its old slot.
            for (auto it = done.rbegin(); it != done.rend(); ++it)
                m_ops->rename(temp(it->second), path(it->first));
            return false;
        }
        done.push_back({from, to});
    }
    if (betweenSteps)
        betweenSteps();
    // Phase two; a failed rename is ignored and leaves that frame under its temporary name.
    for (const auto& [from, to] : done)
        m_ops->rename(temp(to), path(to));
    return true;
}

bool FrameFiles::renumber(FrameRing& ring, unsigned newMaximum) {
    // Only the newest frames are kept: count 10 into 4 drops positions 0..5 and moves positions
    // 6..9 to slots 0..3.
    newMaximum = std::clamp(newMaximum, 1u, kMaxFrames);
    const unsigned keep = std::min(ring.count, newMaximum);
    const unsigned drop = ring.count - keep;
    std::vector<std::pair<int, int>> moves;
    for (unsigned i = 0; i < keep; ++i)
        moves.push_back({ring.slotAt(drop + i), static_cast<int>(i)});
    std::vector<QString> dropped;
    // Paths are taken before any move, while the old slots still name the dropped frames.
    for (unsigned i = 0; i < drop; ++i)
        dropped.push_back(existingPath(ring.slotAt(i)));
    // The dropped frames go once the kept ones are safe under temporary names.
    if (!move(moves, [&] {
            for (const QString& p : dropped)
                if (!p.isEmpty())
                    m_ops->remove(p);
        }))
        return false;
    // Kept frames now sit in slots 0..keep-1 with the oldest at 0.
    ring = FrameRing{newMaximum, keep, 0};
    return true;
}

bool FrameFiles::deleteFrame(FrameRing& ring, unsigned position) {
    if (position >= ring.count)
        return false;
    const QString victim = existingPath(ring.slotAt(position));
    std::vector<std::pair<int, int>> moves;
    for (unsigned i = 0; i < ring.count; ++i) {
        if (i == position)
            continue;
        // Positions before the victim keep their index and later ones move down one, so the ring
        // ends compacted from slot 0.
        moves.push_back({ring.slotAt(i), static_cast<int>(i < position ? i : i - 1)});
    }
    if (!move(moves, [&] {
            // The victim's name can be the target of a later frame (start 0, deleting position 1
            // moves slot 2 to 1), so it is removed only once every frame has its temporary name.
            if (!victim.isEmpty())
                m_ops->remove(victim);
        }))
        return false;
    // maximum is unchanged; one slot is freed.
    ring.count -= 1;
    ring.start = 0;
    return true;
}

void FrameFiles::deleteAll(FrameRing& ring) {
    // Removal failures are ignored, and the counters are cleared regardless.
    for (unsigned i = 0; i < ring.count; ++i) {
        const QString p = existingPath(ring.slotAt(i));
        if (!p.isEmpty())
            m_ops->remove(p);
    }
    ring.count = 0;
    ring.start = 0;
}

void FrameFiles::recoverTemporary(unsigned maximum) {
    for (unsigned i = 0; i < std::min(maximum, kMaxFrames); ++i) {
        const QString temporary =
            m_dir.filePath(frameFileName(m_saveName, static_cast<int>(i), true));
        // An existing .DAT wins and its .DAX stays in place; a failed rename is ignored.
        if (QFile::exists(temporary) && !QFile::exists(path(static_cast<int>(i))))
            m_ops->rename(temporary, path(static_cast<int>(i)));
    }
}

bool takesPicture(const AnimSettings& settings, const ReceptionTimes& times,
                  const QString& pictureName, int startMinuteOfDay) {
    // Minute m also counts when m + 1 is flagged, wrapping at midnight: a picture started at 23:59
    // is taken when 00:00 is flagged.
    if (settings.timedSchedule) {
        if (startMinuteOfDay < 0 || startMinuteOfDay >= kMinutesPerDay)
            return false;
        const auto m = static_cast<std::size_t>(startMinuteOfDay);
        return times.test(m) || times.test((m + 1) % kMinutesPerDay);
    }
    const QString pattern = QString::fromStdString(settings.imageName).left(19);
    return pictureName.startsWith(pattern, Qt::CaseInsensitive);
}

} // namespace anim
