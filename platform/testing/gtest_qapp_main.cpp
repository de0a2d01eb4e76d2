// The main of widget tests written with GoogleTest: a QApplication on the
// offscreen platform, settings in a private temporary directory, and no message
// box or file dialog ever waiting for a person.

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KELMORTH_HOME", QFile::encodeName(home.filePath(QStringLiteral("station"))));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       home.filePath(QStringLiteral("config")));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
