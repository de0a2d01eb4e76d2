#pragma once
// A file written under a temporary name beside its target and renamed over it
// only when complete, so an installation that fails or is stopped half-way never
// leaves a half-written file in place of a good one. Whatever stands at the
// target (a symbolic link included) is replaced, never followed. Owned by one
// thread.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

namespace installer {

class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file in the target's directory.
    bool open(const QString& target);
    // The same in an open folder (kept open until the commit): the file lands
    // in that folder, whatever its path has come to name meanwhile.
    bool openIn(int folder, const QByteArray& name);
    bool write(std::span<const std::uint8_t> bytes);
    // Gives the file its mode, flushes it to the disk and renames it over the
    // target. Without a commit the temporary file is removed.
    bool commit(unsigned mode);

    // The system's reason for the last failure.
    QString errorString() const { return m_error; }

private:
    void discard();
    bool fail();

    int m_folder = -1;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    QString m_error;
};

} // namespace installer
