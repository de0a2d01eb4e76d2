/*
 * Wraps a file open or save dialog around filter lists in the "Text|patterns|...||" form;
 * parseFilterList splits such a list into text and pattern pairs. exec shows a QFileDialog that
 * starts in the station directory unless another folder is given, then stores the chosen path and
 * filter index for the caller. While a test has set an answerer, exec takes both values from its
 * answer and shows nothing.
 */
#include "named_file_dialog.h"

#include "platform/station_dir.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

namespace {
CNamedFileDialog::Answerer& answerer() {
    static CNamedFileDialog::Answerer a;
    return a;
}
} // namespace

std::vector<FileFilter> parseFilterList(const QString& filterList) {
    std::vector<FileFilter> out;
    const QStringList parts = filterList.split(QLatin1Char('|'));
    // "Data (*.DAT)|*.DAT;*.BAK||" splits into ["Data (*.DAT)", "*.DAT;*.BAK", "", ""], which
    // yields one filter with two patterns; the empty text at index 2 stops the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        out.push_back({parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    }
    return out;
}

CNamedFileDialog::CNamedFileDialog(Mode mode, const QString& title, const QString& defaultExtension,
                                   const QString& filterList, const QString& initialDirectory)
    : m_mode(mode), m_title(title), m_defaultExtension(defaultExtension), m_filterList(filterList),
      // The pictures, schedules and sequences live in the station directory; the
      // working directory is wherever the program was started from.
      m_initialDirectory(initialDirectory.isEmpty() ? StationDir::path() : initialDirectory) {}

void CNamedFileDialog::setAnswerer(Answerer a) {
    answerer() = std::move(a);
}

bool CNamedFileDialog::exec(QWidget* parent) {
    if (answerer()) {
        const auto answer = answerer()(*this);
        // An empty answer acts as a cancelled dialog and leaves the stored path and filter index
        // unchanged.
        if (!answer)
            return false;
        m_path = answer->path;
        m_filterIndex = answer->filterIndex;
        return true;
    }
    QFileDialog dialog(parent, m_title, m_initialDirectory);
    dialog.setAcceptMode(m_mode == Mode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_mode == Mode::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !m_confirmOverwrite);
    dialog.setDefaultSuffix(m_defaultExtension);
    QStringList filters;
    for (const FileFilter& f : parseFilterList(m_filterList)) {
        // The patterns are matched without regard to case, as on the platform
        // the file names come from.
        QStringList both;
        // Each pattern is listed in lower and upper case only, so "*.Dat" becomes "*.dat *.DAT".
        for (const QString& p : f.patterns)
            both << p.toLower() << p.toUpper();
        both.removeDuplicates();
        // The entry's own "(*.DAT)" gives way to the patterns actually matched.
        static const QRegularExpression kPatternsShown(QStringLiteral(R"(\s*\([^()]*\)\s*$)"));
        QString text = f.text;
        text.remove(kPatternsShown);
        filters << QStringLiteral("%1 (%2)").arg(text, both.join(QLatin1Char(' ')));
    }
    dialog.setNameFilters(filters);
    if (m_filterIndex >= 0 && m_filterIndex < filters.size())
        dialog.selectNameFilter(filters[m_filterIndex]);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    m_path = dialog.selectedFiles().constFirst();
    // The index is looked up by the shown filter text; if the text is not found, 0 is used.
    m_filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (m_filterIndex < 0)
        m_filterIndex = 0;
    return true;
}

} // namespace platform
