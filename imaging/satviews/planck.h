#pragma once
// Black-body radiance, the physics behind every infrared calibration of the suite.
//
// Radiance per unit wavenumber, mW / (m^2 sr cm^-1), is the unit the polar
// radiometers are calibrated in; radiance per unit wavelength, W / (m^2 sr um),
// serves the geostationary infrared channel. Both come from the same constants:
// c1 = 2 h c^2 and c2 = h c / k.

namespace satviews {

// c1 in mW / (m^2 sr cm^-4) and c2 in cm K, for wavenumbers in cm^-1.
constexpr double kPlanckC1Wavenumber = 1.191042e-5;
constexpr double kPlanckC2Wavenumber = 1.4387752;

double planckRadianceWavenumber(double wavenumberPerCm, double kelvin);
// The temperature of a black body of that radiance; 0 for a radiance of 0 or less.
double brightnessTemperatureWavenumber(double wavenumberPerCm, double radiance);

// Radiance in W / (m^2 sr um) at a wavelength in micrometres.
double planckRadianceWavelength(double wavelengthUm, double kelvin);

} // namespace satviews
