/*
 * Shows a numbered message from a message table in a modal box titled with the application's
 * display name. When a test has set an answerer, no box is shown; the answerer gets the number and
 * formatted text, and its answer is returned.
 */
#include "message_box.h"

#include <QApplication>

namespace platform {

namespace {
MessageAnswerer g_answerer = nullptr;
} // namespace

void setMessageAnswerer(MessageAnswerer answerer) {
    g_answerer = answerer;
}

QMessageBox::StandardButton showMessage(QWidget* parent, const MessageTable& table, int id,
                                        const MessageBoxOptions& options) {
    const QString text = table.text(id, options.args);
    if (g_answerer)
        return g_answerer(id, text);
    QMessageBox box(options.icon, QApplication::applicationDisplayName(), text, options.buttons,
                    parent);
    if (options.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(options.defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace platform
