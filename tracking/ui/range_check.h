#pragma once
// The framework's check of a number typed into a dialog field: a value that is
// not a number or lies outside its range is refused with the standard range
// message, the field gets the focus and the dialog stays open.

#include <optional>

class QLineEdit;

namespace tracking {

std::optional<double> checkedNumber(QLineEdit* field, double minimum, double maximum);

} // namespace tracking
