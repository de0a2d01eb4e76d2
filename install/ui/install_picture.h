#pragma once
// The picture the installer's window shows while it works: 320 x 200, drawn
// rather than read, since nothing of the suite is installed yet.

#include <QImage>

namespace installer {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

QImage installPicture();

} // namespace installer
