#pragma once
// The document of a radiofax chart opened from its PNG: a grey picture of the
// chart's own width and height, held, shown and filtered like a geostationary
// picture (the same view, its curves, colours, filters, zoom and print), saved
// back as a PNG with its title and comment kept, or exported as a bitmap.
// Charts have no land masks and no temperatures; those commands are not
// offered.

#include "geo/fax_picture_file.h"
#include "geo/ui/halvex_doc.h"

#include <cstdint>
#include <vector>

namespace fax {

// Owned by the user-interface thread.
class FaxChartDocument : public CHalvexDoc {
    Q_OBJECT
public:
    explicit FaxChartDocument(QObject* parent = nullptr);

    // Charts come from the Radiofax window's files, never from a new document.
    bool newDocument() override { return false; }
    // A file that is not an 8-bit grey PNG of a chart's size is refused with its
    // reason and changes nothing.
    bool openFile(const QString& path, QString* error) override;
    bool saveFile(const QString& path, QString* error) override;
    bool save(QWidget* dialogParent) override;
    // The PNG, or a bitmap by the name's ending.
    bool saveAs(QWidget* dialogParent) override;

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    bool HasTemperatureCalibration() const override { return false; }

    // The picture's rows, the top first, as the PNG holds them.
    std::vector<std::uint8_t> rowsTopFirst() const;
    // The title and comment read from the file, written back on save.
    const FaxPngText& text() const { return m_text; }

private:
    FaxPngText m_text;
};

} // namespace fax
