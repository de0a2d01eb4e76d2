// The tracking window's line in a window configuration: its frame, scroll
// position, automatic-reception switches and the satellites it shows.

#include "track_doc.h"
#include "track_view.h"
#include "tracking/track_file.h"
#include "tracking_service.h"

#include <QMdiSubWindow>
#include <QScrollBar>

namespace tracking {

namespace {

// Show-state codes written into the line; applyPlacementLine acts on minimised and maximised only,
// and any other value leaves the frame as it is shown.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
// A saved left or top below -50 means the line carries no usable frame position, so the frame is
// neither moved nor resized.
constexpr int kNoPosition = -50;

} // namespace

QString CTrackView::placementLine() const {
    ViewSettings s;
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Inside a sub-window the frame's rectangle is saved, since that is what applyPlacementLine
    // sets; otherwise the view's own geometry.
    const QRect g = frame ? frame->geometry() : geometry();
    s.left = g.left();
    s.top = g.top();
    // Right and bottom are one past the last pixel: left 10 and width 300 give right 310, and
    // applyPlacementLine turns 310 - 10 back into width 300.
    s.right = g.left() + g.width();
    s.bottom = g.top() + g.height();
    s.scrollX = horizontalScrollBar()->value();
    s.scrollY = verticalScrollBar()->value();
    s.designated = TrackingService::instance().clock().designatedView() == m_clockId;
    const TrackData& data = m_doc->data();
    s.startStopAtElevation = data.startStopAtElevation;
    s.minMaxElevationDeg = data.minMaxElevationDeg;
    s.startStopElevationDeg = data.startStopElevationDeg;
    // Only satellites the database knows are written.
    std::array<std::string, kPlaceCount> names;
    for (int k = 0; k < kPlaceCount; ++k) {
        // A slot below zero is a satellite the database does not know; its place keeps an empty
        // name.
        if (m_doc->satelliteSlots()[static_cast<std::size_t>(k)] >= 0)
            names[static_cast<std::size_t>(k)] = data.names[static_cast<std::size_t>(k)];
    }
    s.satellites = names;
    s.showState = frame && frame->isMinimized()   ? kShowMinimized
                  : frame && frame->isMaximized() ? kShowMaximized
                                                  : kShowNormal;
    QString line = QString::fromStdString(formatViewSettings(s));
    // Every trailing newline is dropped, so the caller adds the one line end.
    while (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    return line;
}

bool CTrackView::applyPlacementLine(const QString& line) {
    const auto parsed = parseViewSettings(line.toStdString());
    if (!parsed)
        return false;
    const ViewSettings& s = *parsed;
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Both left and top must be at least kNoPosition; m_fitted is set only when a saved position
    // is applied.
    if (frame && s.left >= kNoPosition && s.top >= kNoPosition) {
        m_fitted = true;
        // An empty or inverted rectangle, such as right equal to left, only moves the frame and
        // keeps its present size.
        if (s.right > s.left && s.bottom > s.top)
            frame->setGeometry(s.left, s.top, s.right - s.left, s.bottom - s.top);
        else
            frame->move(s.left, s.top);
    }
    TrackData data = m_doc->data();
    data.startStopAtElevation = s.startStopAtElevation;
    data.minMaxElevationDeg = s.minMaxElevationDeg;
    data.startStopElevationDeg = s.startStopElevationDeg;
    // The line's satellites are the window's as it was saved: they win over
    // the document file's list, which may have changed since.
    if (s.satellites)
        data.names = *s.satellites;
    // The document is written only when something differs, so an unchanged line leaves it
    // untouched.
    if (!(data == m_doc->data()))
        m_doc->setData(data);
    if (s.designated)
        TrackingService::instance().setDesignatedView(this);
    horizontalScrollBar()->setValue(s.scrollX);
    verticalScrollBar()->setValue(s.scrollY);
    // Minimised and maximised are applied after the geometry and scroll values.
    if (frame && s.showState == kShowMinimized)
        frame->showMinimized();
    else if (frame && s.showState == kShowMaximized)
        frame->showMaximized();
    return true;
}

} // namespace tracking
