#pragma once
// The ring of frame files of an animation sequence, and the choice of which
// received pictures enter it.
//
// Slot i (0 <= i < maximum) is the file SaveName + "%03d" + ".DAT" beside the
// sequence file. While the ring fills, frames take slots 0..count-1 in order
// with the start at 0; once full, each new frame overwrites the slot at the
// start and the start moves on, so the oldest frame is always at the start.
//
// Renumbering moves frames in two steps, first to temporary ".DAX" names with
// their new slots and then to the final ".DAT" names, so no rename ever lands
// on a frame that has not moved yet.

#include "anim_file.h"

#include <QDir>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace anim {

// Ring counters; plain values, no files.
struct FrameRing {
    unsigned maximum = 16;
    unsigned count = 0;
    unsigned start = 0;

    bool full() const { return count >= maximum; }
    // The slot a new frame goes to; advances the counters.
    unsigned addSlot();
    // Position 0 is the oldest frame; -1 when the slot holds no frame.
    int positionOf(int slot) const;
    int slotAt(unsigned position) const;
    int oldest() const { return count ? static_cast<int>(start) : -1; }
    int newest() const;
    // Navigation for playback: next of the newest is kPastNewest, from which
    // the next is the oldest. Previous of the oldest is the newest.
    static constexpr int kPastNewest = -1;
    int next(int slot) const;
    int previous(int slot) const;
};

QString frameFileName(const QString& saveName, int slot, bool temporary = false);

// The renames and deletions of frame files, replaceable so that a failing disk
// can be tried.
class FrameFileOps {
public:
    virtual ~FrameFileOps() = default;
    // Replaces an existing target.
    virtual bool rename(const QString& from, const QString& to);
    virtual bool remove(const QString& path);
};

// The frame files of one sequence in one directory.
class FrameFiles {
public:
    FrameFiles(QDir dir, QString saveName, FrameFileOps* ops = nullptr);

    QString path(int slot) const;
    // The file that holds the slot's frame: its ".DAT" name, or the ".DAX" name
    // of a renumbering that did not finish. Empty when neither exists.
    QString existingPath(int slot) const;

    // Moves frames to new slots (pairs of old and new slot). First every frame
    // goes to the temporary name of its new slot; if one of those renames fails,
    // the ones done are undone and false is returned with nothing changed. Then
    // each temporary file takes its final name; a failure there leaves that
    // frame under its temporary name, where existingPath() still finds it.
    // betweenSteps runs once every frame has its temporary name.
    bool move(const std::vector<std::pair<int, int>>& moves,
              const std::function<void()>& betweenSteps = {});

    // Keeps the newest newMaximum frames in slots 0.. and deletes the rest.
    // False, with ring and files as they were, when the frames could not be
    // moved.
    bool renumber(FrameRing& ring, unsigned newMaximum);
    // Deletes the frame at position k (0 = oldest) and closes the gap.
    bool deleteFrame(FrameRing& ring, unsigned position);
    // Deletes every frame file of the ring.
    void deleteAll(FrameRing& ring);
    // Gives every leftover temporary file of a slot below maximum its final
    // name (after an interrupted renumbering).
    void recoverTemporary(unsigned maximum);

private:
    QDir m_dir;
    QString m_saveName;
    FrameFileOps m_defaultOps;
    FrameFileOps* m_ops;
};

// Whether a sequence takes a finished picture. By type: the picture's name
// begins with the image name (case-blind, at most 19 characters compared). By
// time: the picture started in a flagged minute or the minute before one.
bool takesPicture(const AnimSettings& settings, const ReceptionTimes& times,
                  const QString& pictureName, int startMinuteOfDay);

} // namespace anim
