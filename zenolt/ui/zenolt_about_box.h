#pragma once
// "About Zenolt": the product's name, version and the maker's web address as a
// link that opens in the desktop's browser.

#include <QDialog>

namespace zenolt {

// Owned by the user-interface thread.
class ZenoltAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit ZenoltAboutBox(QWidget* parent = nullptr);
};

} // namespace zenolt
