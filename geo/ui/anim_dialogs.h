#pragma once
// The dialogs of an animation sequence: Animation Settings (with Set Times and
// the advanced settings), Animation Speed and Delete Animation Frame.

#include "geo/anim_file.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;

namespace anim {
class Sequence;
}

// Edits a sequence's settings and applies them on OK, renumbering the frame
// files when the maximum changes. User-interface thread.
class AnimSettingsDialog : public QDialog {
    Q_OBJECT
public:
    AnimSettingsDialog(anim::Sequence& sequence, const QString& title, bool newSequence,
                       QWidget* parent = nullptr);

    bool paletteChanged() const { return m_paletteChanged; }
    // The image names listed for a satellite type, from its .IMG file.
    static QStringList imageNames(int satelliteType);

    void accept() override;

private:
    void timedChanged();
    void setTimes();
    void advanced();
    void apply();

    anim::Sequence& m_sequence;
    bool m_new;
    bool m_paletteChanged = false;
    anim::ReceptionTimes m_times;
    bool m_offscreen;
    bool m_keepInMemory;
    bool m_ignoreDuplicates;
    bool m_incompleteFrames;
    QComboBox* m_imageName;
    QLineEdit* m_saveName;
    QSpinBox* m_maxLength;
    QComboBox* m_overlay;
    QComboBox* m_palette;
    QRadioButton* m_byType;
    QRadioButton* m_byTime;
    QPushButton* m_setTimes;
};

// The minutes of the day a timed sequence takes pictures in.
class SetTimesDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { AddOne, AddAll, DeleteOne, DeleteAll };
    SetTimesDialog(const anim::ReceptionTimes& times, QWidget* parent = nullptr);

    const anim::ReceptionTimes& times() const { return m_times; }
    // What Enter in the edit does in the mode; the edit is emptied.
    void enter(Mode mode, const QString& text);
    void setMode(Mode mode);
    QString listText() const;

private:
    void refresh();

    anim::ReceptionTimes m_times;
    Mode m_mode = Mode::AddOne;
    QLabel* m_prompt;
    QLabel* m_list;
    QLineEdit* m_edit;
};

class AnimSpeedDialog : public QDialog {
    Q_OBJECT
public:
    AnimSpeedDialog(unsigned delayMs, QWidget* parent = nullptr);
    unsigned delayMs() const;
    int position() const;
    QString speedText() const;

private:
    QScrollBar* m_bar;
    QLabel* m_text;
};

class DeleteFrameDialog : public QDialog {
    Q_OBJECT
public:
    DeleteFrameDialog(const anim::Sequence& sequence, int shownPosition, QWidget* parent = nullptr);
    // 0 = the oldest frame.
    int position() const;
    QStringList labels() const;

private:
    QComboBox* m_frames;
};
