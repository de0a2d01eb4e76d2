#pragma once
// Saving and loading window configurations: "Save Confi&guration...", the
// "Load Configuration" dialog, .CNF files opened like documents, and
// HALVEX.FLX at exit and start-up. Every open window contributes its own line
// (see the views' placement lines); this class walks the windows, writes the
// file and, on loading, reopens the documents and hands each view its line.
//
// User-interface thread only.

#include "app/configuration_file.h"

#include "platform/ui/document_template.h"

#include <QString>

#include <vector>

class QWidget;

namespace app {

class CHalvexApp;

class HalvexConfiguration {
public:
    explicit HalvexConfiguration(CHalvexApp& app) : m_app(app) {}

    // A path that names a configuration rather than a document.
    static bool isConfigurationPath(const QString& path);
    static QString exitFileName() { return QStringLiteral("HALVEX.FLX"); }
    // The "Config" document type: configurations are listed in the file
    // dialogs and known by their extension, but opening one loads it (see
    // CMainFrame::openDocumentFile), so the type makes no documents itself.
    static platform::DocumentTemplate documentTemplate();

    // The pairs of every window that writes at this save level.
    std::vector<ConfigurationPair> windowPairs(int level) const;

    // "Save Confi&guration...".
    void saveConfiguration();
    // At exit, when SaveOnExit asks for it.
    void saveOnExit();
    // Reads a configuration: settings, documents, reception windows.
    void loadConfiguration(const QString& path);
    // At start-up, when SaveOnExit asks for it.
    void loadAtStartup();
    // "Load Con&figuration...".
    void openLoadDialog();

private:
    bool writeFile(const QString& path, const std::vector<ConfigurationPair>& pairs) const;
    void applyWindowLine(QWidget* view, const QString& line) const;
    void openReceptionWindows(const ConfigurationPlan& plan);

    CHalvexApp& m_app;
};

} // namespace app
