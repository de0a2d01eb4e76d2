#pragma once
// halvex's command numbers, shared by the main window, the document types'
// menus and the views. The framework's own file and window commands are in
// command_target.h (platform::cmd).

namespace halvex::cmd {

// File menu
inline constexpr int kLoadConfiguration = 32859;
inline constexpr int kSaveConfiguration = 32850;
inline constexpr int kImageManager = 32923;
inline constexpr int kNewSequence = 32797;
inline constexpr int kNewTrackingWindow = 32853;
inline constexpr int kOptions = 32848;

// Receive menu
inline constexpr int kReceiveGeo = 32795;
inline constexpr int kReceivePolar = 32793;
inline constexpr int kScheduleGeo = 32839;
inline constexpr int kSchedulePolar = 32840;
inline constexpr int kAutoSaveGeo = 32841;
inline constexpr int kAutoSavePolar = 32842;
// The toolbar's twins of Auto Save > Polar and Schedule > Polar.
inline constexpr int kReceivePolarSchedule = 32855;
inline constexpr int kEditPolarSchedule = 32857;
inline constexpr int kReceptionOptions = 32774;
inline constexpr int kLevels = 32913;
inline constexpr int kPortTest = 32928;
inline constexpr int kReceiveRecording = 32990;
inline constexpr int kReceiveFax = 32991;

// Reception status bars
inline constexpr int kGeoStart = 32900;
inline constexpr int kGeoCancel = 32901;
inline constexpr int kGeoSave = 32902;
inline constexpr int kPolarStart = 32903;
inline constexpr int kPolarSave = 32904;
inline constexpr int kPolarCancel = 32881;

// Update menu
inline constexpr int kUpdateFileAmsat = 32800;
inline constexpr int kUpdateFileNasa = 32801;
inline constexpr int kUpdateNetAmsat = 32875;
inline constexpr int kUpdateNetNasa = 32876;
inline constexpr int kUpdateNetTrackSat = 32877;
inline constexpr int kUpdateManual = 32794;
inline constexpr int kAddSatellite = 32796;
inline constexpr int kDeleteSatellite = 32798;
inline constexpr int kExportAmsat = 32803;
inline constexpr int kExportNasa = 32805;
inline constexpr int kUserPositions = 32854;
inline constexpr int kGpsSetup = 32906;

// Tracking window Table menu
inline constexpr int kQuickSchedule = 32806;
inline constexpr int kFullSchedule = 32808;
inline constexpr int kMultiSchedule = 32809;
inline constexpr int kFastTime = 32813;
inline constexpr int kClockSlip = 32815;

// View menu and bars
inline constexpr int kViewGpsStatus = 150;
inline constexpr int kImageControlBar = 32912;

// Picture commands
inline constexpr int kZoomIn = 32771;
inline constexpr int kZoomOut = 32772;
inline constexpr int kSwapVisibleInfrared = 32802;
inline constexpr int kInvert = 32829;
inline constexpr int kAddOverlay = 32845;
inline constexpr int kRemoveOverlay = 32846;
inline constexpr int kSaveContents = 32847;
inline constexpr int kSaveSection = 32804;
inline constexpr int kSetLevel = 32843;
// Buttons of the toolbars whose numbers belong to the picture views.
inline constexpr int kPointMode = 32860;
inline constexpr int kTransectMode = 32861;
inline constexpr int kImageContrast = 32862;
inline constexpr int kAutoLimits = 32863;
inline constexpr int kMultispectral = 32864;

} // namespace halvex::cmd
