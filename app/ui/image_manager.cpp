/*
 * Lists and manages the NOAA/polar images and radiofax charts of one directory: imageManagerFiles
 * builds the list, either every .NOA and .PNG file or those the multi-file list names as due for
 * deletion, and the dialog shows it in a combo box. Each refill rebuilds m_files and the combo
 * together, so a combo index is also an index into m_files. updateButtons runs on every selection
 * change and greys Delete, Rename and Move for a file the openPaths callback reports open; each
 * action re-checks that state, acts on the file and refills the list whether or not it succeeded.
 */
#include "image_manager.h"

#include "platform/halvex_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"
#include "polar/polar_autosave.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Decides the file type offered when moving: "PNG" in any case is a chart, anything else a
// NOAA/polar image.
bool isChart(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList imageManagerFiles(const ImageManagerSettings& settings, bool showDue) {
    QStringList files;
    const QDir dir(settings.directory);
    // All files: NOA files first, then PNG, each group sorted by name ignoring case.
    if (!showDue) {
        for (const QString& kind : {QStringLiteral("NOA"), QStringLiteral("PNG")}) {
            const QStringList names =
                dir.entryList({QStringLiteral("*.") + kind, QStringLiteral("*.") + kind.toLower()},
                              QDir::Files, QDir::Name | QDir::IgnoreCase);
            // Both the upper and lower case patterns can match the same file, so a path already
            // listed is skipped.
            for (const QString& name : names)
                if (!files.contains(dir.filePath(name)))
                    files << dir.filePath(name);
        }
        return files;
    }
    // With deletion off, or nothing to keep, no file is due and the list is empty.
    if (!settings.deleteOldFiles || settings.filesToKeep <= 0)
        return files;
    const QStringList lines = polar::readMultiFileList(polar::multiFileListPath(settings.directory),
                                                       settings.filesToKeep, 98);
    // Names in the list are relative to the directory; blank lines and names whose file no longer
    // exists are dropped.
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const QString path = dir.filePath(line);
        if (QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

CImageManagerDialog::CImageManagerDialog(ImageManagerSettings settings, bool showDue,
                                         std::function<QStringList()> openPaths, QWidget* parent)
    : QDialog(parent), m_settings(std::move(settings)), m_openPaths(std::move(openPaths)) {
    setWindowTitle(QStringLiteral("Image Manager"));
    m_list = new QComboBox(this);
    m_list->setMinimumWidth(420);
    m_all = new QRadioButton(QStringLiteral("Show All Files"), this);
    m_due = new QRadioButton(QStringLiteral("Show Files due for Deletion"), this);
    (showDue ? m_due : m_all)->setChecked(true);
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_rename = new QPushButton(QStringLiteral("Rename"), this);
    m_move = new QPushButton(QStringLiteral("Move"), this);
    m_openButton = new QPushButton(QStringLiteral("Open"), this);
    // Hidden until setOpener gives it something to do.
    m_openButton->setVisible(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    m_reason = new QLabel(this);
    m_reason->setWordWrap(true);

    auto* radios = new QHBoxLayout;
    radios->addWidget(m_all);
    radios->addWidget(m_due);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_openButton, m_delete, m_rename, m_move, close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(radios);
    layout->addWidget(m_reason);
    layout->addLayout(buttons);

    // The radios are exclusive, so switching either way toggles m_all and one connection covers
    // both.
    connect(m_all, &QRadioButton::toggled, this, [this] { refill(); });
    connect(m_list, &QComboBox::currentIndexChanged, this, [this] { updateButtons(); });
    connect(m_delete, &QPushButton::clicked, this, &CImageManagerDialog::deleteSelected);
    connect(m_rename, &QPushButton::clicked, this, &CImageManagerDialog::renameSelected);
    connect(m_move, &QPushButton::clicked, this, &CImageManagerDialog::moveSelected);
    connect(m_openButton, &QPushButton::clicked, this, &CImageManagerDialog::openSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    refill();
}

void CImageManagerDialog::setOpener(std::function<void(const QString&)> open) {
    m_open = std::move(open);
    // An empty function hides the button again.
    m_openButton->setVisible(static_cast<bool>(m_open));
    // Enter opens rather than deletes.
    m_openButton->setDefault(static_cast<bool>(m_open));
    updateButtons();
}

void CImageManagerDialog::openSelected() {
    const QString file = selectedFile();
    if (file.isEmpty() || !m_open)
        return;
    // The dialog is closed before the file is opened.
    accept();
    m_open(file);
}

bool CImageManagerDialog::showDue() const {
    return m_due->isChecked();
}

QString CImageManagerDialog::selectedFile() const {
    const int i = m_list->currentIndex();
    // An empty list leaves the index at -1, which yields an empty path and disables every button.
    return i >= 0 && i < m_files.size() ? m_files[i] : QString();
}

QString CImageManagerDialog::disabledReason() const {
    return m_reason->text();
}

void CImageManagerDialog::select(int index) {
    m_list->setCurrentIndex(index);
}

void CImageManagerDialog::refill() {
    m_files = imageManagerFiles(m_settings, showDue());
    m_list->clear();
    m_list->addItems(m_files);
    m_list->setCurrentIndex(m_files.isEmpty() ? -1 : 0);
    updateButtons();
}

void CImageManagerDialog::updateButtons() {
    const QString file = selectedFile();
    bool enabled = !file.isEmpty();
    // An open picture's window is brought forward.
    m_openButton->setEnabled(enabled && m_open);
    bool open = false;
    // Compared ignoring case, so an open path differing only in letter case still counts as open.
    if (enabled && m_openPaths) {
        for (const QString& path : m_openPaths())
            if (path.compare(file, Qt::CaseInsensitive) == 0)
                open = true;
    }
    enabled = enabled && !open;
    // Greyed buttons say why: a picture open in a window is left alone.
    const QString reason =
        open ? QStringLiteral("This picture is open in a window: close it to delete, rename or "
                              "move it.")
             : QString();
    m_reason->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
    for (QPushButton* b : {m_delete, m_rename, m_move}) {
        b->setEnabled(enabled);
        b->setToolTip(reason);
    }
}

void CImageManagerDialog::deleteSelected() {
    const QString file = selectedFile();
    // Does nothing unless the button is enabled, so a file open in a window is not deleted.
    if (file.isEmpty() || !m_delete->isEnabled())
        return;
    platform::MessageBoxOptions ask;
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    // The file's path is passed as the argument of the confirmation message.
    ask.args = {file};
    if (platform::showMessage(this, halvex::msg::table(), halvex::msg::kConfirmDelete, ask) !=
        QMessageBox::Ok)
        return;
    if (!QFile::remove(file))
        platform::showMessage(this, halvex::msg::table(), halvex::msg::kFileDeleteFailed);
    // Refilled after success or failure, so the list matches the directory.
    refill();
}

void CImageManagerDialog::renameSelected() {
    const QString file = selectedFile();
    if (file.isEmpty() || !m_rename->isEnabled())
        return;
    const QFileInfo info(file);
    bool ok = false;
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Rename File"));
    dialog.setLabelText(QStringLiteral("New Name :"));
    dialog.setTextValue(info.fileName());
    // The new name is limited to 250 characters.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(250);
    ok = dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    const QString name = dialog.textValue();
    // The target stays in the file's own directory.
    const QString target = info.dir().filePath(name);
    // A new name is a name, not a path elsewhere; an existing file is never replaced.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || QFileInfo::exists(target) ||
        !QFile::rename(file, target))
        platform::showMessage(this, halvex::msg::table(), halvex::msg::kFileRenameFailed);
    refill();
}

void CImageManagerDialog::moveSelected() {
    const QString file = selectedFile();
    if (file.isEmpty() || !m_move->isEnabled())
        return;
    const QFileInfo info(file);
    const bool chart = isChart(file);
    platform::CNamedFileDialog dialog(
        platform::CNamedFileDialog::Mode::Save, QStringLiteral("Move File"),
        chart ? QStringLiteral("PNG") : QStringLiteral("NOAA"),
        chart ? QStringLiteral("Radiofax Chart (*.PNG)|*.PNG||")
              : QStringLiteral("NOAA / Polar Image File (*.NOA)|*.NOA||"),
        info.absolutePath());
    dialog.setFileName(info.fileName());
    // The dialog itself asks before a file is overwritten.
    dialog.setConfirmOverwrite(true);
    if (!dialog.exec(this))
        return;
    const QString target = dialog.path();
    // Choosing the file's own place again counts as success and touches nothing.
    bool ok = QFileInfo(target).absoluteFilePath() == info.absoluteFilePath();
    if (!ok) {
        // The user agreed to replace an existing file.
        if (QFileInfo::exists(target))
            QFile::remove(target);
        ok = QFile::rename(file, target);
        // When rename fails, the file is copied and the original removed; the move succeeds only
        // if that removal does.
        if (!ok && QFile::copy(file, target)) // across file systems
            ok = QFile::remove(file);
    }
    if (!ok)
        platform::showMessage(this, halvex::msg::table(), halvex::msg::kFileRenameFailed);
    refill();
}

} // namespace app
