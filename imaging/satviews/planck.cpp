/*
 * Evaluates Planck's law per unit wavenumber and per unit wavelength, and inverts the wavenumber
 * form. A temperature or radiance of zero or below returns 0 instead of dividing by zero or taking
 * the log of a non-positive number. expm1 and log1p keep precision when c2 nu / T or the radiance
 * ratio is small.
 */
#include "planck.h"

#include <cmath>

namespace satviews {

double planckRadianceWavenumber(double wavenumberPerCm, double kelvin) {
    if (kelvin <= 0.0)
        return 0.0;
    const double nu = wavenumberPerCm;
    return kPlanckC1Wavenumber * nu * nu * nu / std::expm1(kPlanckC2Wavenumber * nu / kelvin);
}

double brightnessTemperatureWavenumber(double wavenumberPerCm, double radiance) {
    if (radiance <= 0.0)
        return 0.0;
    const double nu = wavenumberPerCm;
    // Inverse of planckRadianceWavenumber: T = c2 nu / ln(1 + c1 nu^3 / L).
    return kPlanckC2Wavenumber * nu / std::log1p(kPlanckC1Wavenumber * nu * nu * nu / radiance);
}

double planckRadianceWavelength(double wavelengthUm, double kelvin) {
    if (kelvin <= 0.0)
        return 0.0;
    // c1 = 1.191042e8 W um^4 / (m^2 sr), c2 = 1.4387752e4 um K.
    const double l = wavelengthUm;
    return 1.191042e8 / (l * l * l * l * l * std::expm1(1.4387752e4 / (l * kelvin)));
}

} // namespace satviews
