#pragma once
// CHalvexNOAASectDoc, the document of a polar section (.nsc): a 1040 x 800 cut
// of a polar picture held, shown and filtered like a geostationary picture,
// read and written in the section form (or as a bitmap). The turn and the land
// masks belong to whole geostationary pictures and are not offered.

#include "geo/ui/halvex_doc.h"

// Owned by the user-interface thread.
class CHalvexNOAASectDoc : public CHalvexDoc {
    Q_OBJECT
public:
    explicit CHalvexNOAASectDoc(QObject* parent = nullptr);

    // Sections are cut from pictures, never received.
    bool newDocument() override { return false; }
    // A file of any length but a section's is refused and changes nothing.
    bool openFile(const QString& path, QString* error) override;
    bool saveFile(const QString& path, QString* error) override;
    bool save(QWidget* dialogParent) override;
    // The section form, or a bitmap by the name's ending.
    bool saveAs(QWidget* dialogParent) override;

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // The picture's rows, the top first, as a section file holds them.
    std::vector<std::uint8_t> rowsTopFirst() const;
    void setRowsTopFirst(const std::vector<std::uint8_t>& rows);
};
