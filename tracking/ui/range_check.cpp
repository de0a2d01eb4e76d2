/*
 * Reads a dialog field as a number and accepts it when it lies within the inclusive bounds.
 * Otherwise it shows the framework's range message with the bounds as its two arguments, then
 * focuses and selects the field and returns nothing.
 */
#include "range_check.h"

#include "platform/ui/framework_messages.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>

namespace tracking {

std::optional<double> checkedNumber(QLineEdit* field, double minimum, double maximum) {
    bool ok = false;
    const QString text = field->text().trimmed();
    // An empty field reads as 0, as the settings do.
    const double value = text.isEmpty() ? 0.0 : text.toDouble(&ok);
    // A field of spaces trims to empty and reads as 0. It is accepted for -90..90 but refused for
    // any range whose minimum is above 0.
    if ((ok || text.isEmpty()) && value >= minimum && value <= maximum)
        return value;
    platform::showMessage(field->window(), platform::frameworkMessages(),
                          platform::fwmsg::kNumberRange,
                          {QMessageBox::Warning,
                           QMessageBox::Ok,
                           QMessageBox::NoButton,
                           {QString::number(minimum), QString::number(maximum)}});
    field->setFocus();
    field->selectAll();
    return std::nullopt;
}

} // namespace tracking
