#pragma once
// Message boxes whose texts come from a program's message table by number.

#include "platform/message_table.h"

#include <QMessageBox>
#include <QStringList>

class QWidget;

namespace platform {

struct MessageBoxOptions {
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList args;
};

// Shows message id of table modally and returns the button pressed. While a test
// has installed an answerer, no box is shown: the answerer is told the number and
// text and its answer is returned.
QMessageBox::StandardButton showMessage(QWidget* parent, const MessageTable& table, int id,
                                        const MessageBoxOptions& options = {});

using MessageAnswerer = QMessageBox::StandardButton (*)(int id, const QString& text);
void setMessageAnswerer(MessageAnswerer answerer);

} // namespace platform
