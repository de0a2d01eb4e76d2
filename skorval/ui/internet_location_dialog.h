#pragma once
// "Internet File Location": the element-file addresses of URLLIST.TXT in an
// editable list, the first one shown; the user picks one or types another.
//
// A modal dialog of the hosts' user-interface thread.

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;

namespace skorval {

// Longest address the field takes. Addresses of today are longer than the lines
// of URLLIST.TXT, and a cut address would fetch the wrong file.
constexpr int kMaxTypedUrlLength = 1024;

class InternetLocationDialog : public QDialog {
public:
    explicit InternetLocationDialog(const std::vector<std::string>& entries,
                                    QWidget* parent = nullptr);

    QComboBox* locations() const { return m_locations; }
    std::string url() const;

private:
    QComboBox* m_locations = nullptr;
};

} // namespace skorval
