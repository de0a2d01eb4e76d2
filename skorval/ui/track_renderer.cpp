#include "track_renderer.h"

#include "skorval/element_record.h"
#include "skorval/propagator.h"
#include "system_beep.h"

#include "platform/station_dir.h"
#include "skorval/day_number.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <mutex>

namespace skorval {

namespace {

const QColor kTrackColour(212, 42, 42);
const QColor kNameColour(171, 0, 0);
const QColor kSeaColour(0, 0, 128);
// Beyond this step the clock has jumped (fast mode, a pause), and a straight
// track segment would cut across the map.
constexpr std::int64_t kLongestTrackStepSec = 120;
// A latitude above this is a real position; the "unknown" marker is far below.
constexpr double kLowestKnownLatitudeDeg = -100.0;

bool haveFonts() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QPoint toQt(MapPoint p) {
    return {p.x, p.y};
}

void drawSegments(QPainter& painter, const std::vector<MapSegment>& segments) {
    for (const MapSegment& s : segments)
        painter.drawLine(toQt(s.from), toQt(s.to));
}

// One-pixel lines in a plain colour, never blended into the map's colours.
void preparePen(QPainter& painter, const QColor& colour) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
}

bool positionKnown(const SatState& s) {
    return s.inUse && s.latitudeDeg > kLowestKnownLatitudeDeg;
}

} // namespace

TrackRenderer::TrackRenderer(OrbitLibrary& library)
    : m_library(library), m_canvas(kMapWidth, kMapHeight, QImage::Format_RGB32) {
    m_canvas.fill(Qt::white);
}

TrackRenderer& TrackRenderer::instance() {
    static TrackRenderer renderer(OrbitLibrary::instance());
    return renderer;
}

QImage TrackRenderer::loadMap(bool alternate) {
    const QString name =
        alternate ? QStringLiteral("TRACKALT.BMP") : QStringLiteral("TRACKMAP.BMP");
    QImage map(platform::StationDir::filePath(name), "BMP");
    if (map.width() == kMapWidth && map.height() == kMapHeight)
        return map.convertToFormat(QImage::Format_RGB32);
    // Without its map a window still shows positions and the summary.
    QImage plain(kMapWidth, kMapHeight, QImage::Format_RGB32);
    plain.fill(Qt::white);
    QPainter painter(&plain);
    painter.fillRect(0, 0, kMapWidth, kWorldHeight, kSeaColour);
    return plain;
}

int TrackRenderer::openWindow(std::uint32_t displayFlags) {
    std::lock_guard guard(m_library.lock());
    const int windowSlot = m_library.openWindow();
    if (windowSlot < 0)
        return -1;
    m_slots[windowSlot] = WindowSlot{};
    freshMap(*m_slots[windowSlot], displayFlags);
    return windowSlot;
}

bool TrackRenderer::closeWindow(int windowSlot) {
    std::lock_guard guard(m_library.lock());
    if (!m_library.closeWindow(windowSlot))
        return false;
    m_slots[windowSlot].reset();
    return true;
}

void TrackRenderer::reloadMap(int windowSlot, std::uint32_t displayFlags) {
    std::lock_guard guard(m_library.lock());
    if (!m_library.isWindowOpen(windowSlot) || !m_slots[windowSlot])
        return;
    freshMap(*m_slots[windowSlot], displayFlags);
    // The previous positions are shared by every window, so no window joins a
    // track across this reload.
    m_library.forgetPositions();
}

const QImage* TrackRenderer::windowMap(int windowSlot) const {
    if (windowSlot < 0 || windowSlot >= kWindowSlotCount || !m_slots[windowSlot])
        return nullptr;
    return &m_slots[windowSlot]->map;
}

void TrackRenderer::freshMap(WindowSlot& slot, std::uint32_t displayFlags) {
    slot.alternate = (displayFlags & SKORVAL_ALTERNATE_MAP) != 0;
    std::optional<QImage>& cached = m_maps[slot.alternate ? 1 : 0];
    if (!cached)
        cached = loadMap(slot.alternate);
    slot.map = cached->copy();
    slot.beeps = {};
    const Observer& observer = m_library.observer();
    QPainter painter(&slot.map);
    preparePen(painter, Qt::white);
    for (const MapSegment& s :
         locationMark(mapPoint(observer.westLongitudeDeg, observer.latitudeDeg, slot.alternate)))
        painter.drawLine(toQt(s.from), toQt(s.to));
}

bool TrackRenderer::compose(int windowSlot, std::uint32_t displayFlags, std::int64_t time,
                            const int satelliteSlots[kSummaryColumns]) {
    std::lock_guard guard(m_library.lock());
    if (!m_library.isWindowOpen(windowSlot) || !m_slots[windowSlot] || satelliteSlots == nullptr)
        return false;
    WindowSlot& slot = *m_slots[windowSlot];
    if (time != m_library.lastUpdateTime())
        m_library.trackingUpdate(time, false);
    // The track segment runs from the previous positions to the current ones, so
    // it is the step between those two updates that must be short. (A repaint at
    // the same time after a jump of the clock thus draws nothing either, and
    // every window showing the time gets the segment on its own map.)
    const std::int64_t step =
        std::int64_t(m_library.lastUpdateTime()) - m_library.previousUpdateTime();
    if ((displayFlags & SKORVAL_SHOW_GROUND_TRACK) && !m_library.slip() && step >= 0 &&
        step <= kLongestTrackStepSec)
        paintGroundTracks(slot, satelliteSlots);

    m_canvas = slot.map;
    QPainter painter(&m_canvas);
    paintSummary(painter, slot, displayFlags, time, satelliteSlots);
    paintMapMarks(painter, slot, displayFlags, satelliteSlots);
    if (displayFlags & SKORVAL_SHOW_FOOTPRINT)
        paintFootprints(painter, slot, satelliteSlots);
    return true;
}

void TrackRenderer::draw(int windowSlot, std::uint32_t displayFlags, QPainter& painter,
                         std::int64_t time, const int satelliteSlots[kSummaryColumns],
                         const QRect& rect) {
    std::lock_guard guard(m_library.lock());
    if (compose(windowSlot, displayFlags, time, satelliteSlots))
        output(painter, displayFlags, time, rect);
}

void TrackRenderer::paintGroundTracks(WindowSlot& slot, const int satelliteSlots[kSummaryColumns]) {
    QPainter painter(&slot.map);
    preparePen(painter, kTrackColour);
    for (int i = 0; i < kSummaryColumns; ++i) {
        const SatState s = m_library.state(satelliteSlots[i]);
        if (!s.inUse || !(s.previousLatitudeDeg > kLowestKnownLatitudeDeg) ||
            !(s.latitudeDeg > kLowestKnownLatitudeDeg))
            continue;
        drawSegments(painter, wrappedLine(mapPoint(s.previousLongitudeDeg, s.previousLatitudeDeg,
                                                   slot.alternate),
                                          mapPoint(s.longitudeDeg, s.latitudeDeg, slot.alternate)));
    }
}

void TrackRenderer::ensureFonts() {
    if (m_fontsReady)
        return;
    // "Courier New" keeps its metrics through the fonts that stand in for it
    // (Liberation Mono); a monospaced face is the fallback.
    m_normalFont = QFont(QStringLiteral("Courier New"));
    m_normalFont.setStyleHint(QFont::TypeWriter);
    m_normalFont.setPixelSize(13);
    m_normalFont.setWeight(QFont::Normal);
    m_boldFont = m_normalFont;
    m_boldFont.setPixelSize(14);
    m_boldFont.setWeight(QFont::Bold);
    m_labelFont = QGuiApplication::font();
    m_labelFont.setPixelSize(10);
    // The table's colours are the map palette's: no blended text edges.
    for (QFont* f : {&m_normalFont, &m_boldFont, &m_labelFont})
        f->setStyleStrategy(QFont::NoAntialias);
    m_fontsReady = true;
}

void TrackRenderer::paintSummary(QPainter& painter, WindowSlot& slot, std::uint32_t displayFlags,
                                 std::int64_t time, const int satelliteSlots[kSummaryColumns]) {
    const bool slip = m_library.slip();
    const bool text = haveFonts();
    if (text)
        ensureFonts();
    const auto paintText = [&](const TextBox& box) {
        painter.setFont(box.style == TextStyle::Bold ? m_boldFont : m_normalFont);
        painter.setPen(box.style == TextStyle::Name ? kNameColour : QColor(Qt::black));
        painter.drawText(QRect(box.x, box.y, box.width, box.height),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         QString::fromLatin1(box.text.data(), qsizetype(box.text.size())));
    };
    if (text) {
        for (const TextBox& label : summaryLabels(displayFlags))
            paintText(label);
    }
    int beeps = 0;
    const double dayNumber = dayNumberFromCalendarTime(time);
    for (int i = 0; i < kSummaryColumns; ++i) {
        const SatState s = m_library.state(satelliteSlots[i]);
        if (!s.inUse)
            continue;
        const LookAngles look = lookAngles(m_library.observer(), s.x, s.y, s.z);
        // The rise and set state follows the body even while beeps are off, so
        // switching them on never rings for an old change.
        const int due = beepsFor(slot.beeps[i], look.elevationDeg);
        if ((displayFlags & SKORVAL_BEEP) && !slip)
            beeps += due;
        if (!text)
            continue;
        ColumnValues values;
        values.name = recordName(m_library.database().slot(satelliteSlots[i]));
        values.latitudeDeg = s.latitudeDeg;
        values.westLongitudeDeg = s.longitudeDeg;
        values.azimuthDeg = look.azimuthDeg;
        values.elevationDeg = look.elevationDeg;
        values.maxElevationDeg = s.maxElevationDeg;
        values.nextEventDayNumber = s.nextEventDayNumber;
        values.dayNumber = dayNumber;
        for (const TextBox& box : summaryColumn(i, values, displayFlags, slip))
            paintText(box);
    }
    for (int i = 0; i < beeps; ++i)
        beep();
}

void TrackRenderer::paintMapMarks(QPainter& painter, const WindowSlot& slot,
                                  std::uint32_t displayFlags,
                                  const int satelliteSlots[kSummaryColumns]) {
    if (!haveFonts())
        return;
    ensureFonts();
    painter.setFont(m_labelFont);
    painter.setPen(Qt::white);
    for (int i = 0; i < kSummaryColumns; ++i) {
        const SatState s = m_library.state(satelliteSlots[i]);
        if (!s.inUse)
            continue;
        const MapPoint at = mapPoint(s.longitudeDeg, s.latitudeDeg, slot.alternate);
        const QString name =
            (displayFlags & SKORVAL_SHOW_NAMES)
                ? QString::fromStdString(recordName(m_library.database().slot(satelliteSlots[i])))
                : QString();
        // The "+" sits over the sub-satellite point with the name to its right;
        // near the map's right edge the name goes to its left instead, so it is
        // never cut off. The label stays inside the world map, clear of the
        // summary below it.
        const QFontMetrics metrics(m_labelFont);
        const int plusWidth = metrics.horizontalAdvance(QLatin1Char('+'));
        const int top = std::clamp(at.y - 6, 0, kWorldHeight - metrics.height());
        const int left = std::max(at.x - 2, 0);
        if (left + metrics.horizontalAdvance(QLatin1Char('+') + name) <= kMapWidth) {
            painter.drawText(QPoint(left, top + metrics.ascent()), QLatin1Char('+') + name);
        } else {
            const int right = std::min(at.x - 2 + plusWidth, kMapWidth);
            const QString text = name + QLatin1Char('+');
            painter.drawText(QPoint(std::max(0, right - metrics.horizontalAdvance(text)),
                                    top + metrics.ascent()),
                             text);
        }
    }
}

void TrackRenderer::paintFootprints(QPainter& painter, const WindowSlot& slot,
                                    const int satelliteSlots[kSummaryColumns]) {
    preparePen(painter, Qt::white);
    for (int i = 0; i < kSummaryColumns; ++i) {
        const SatState s = m_library.state(satelliteSlots[i]);
        if (!positionKnown(s))
            continue;
        const auto points = footprintPoints(s.x, s.y, s.z, slot.alternate);
        for (std::size_t k = 1; k < points.size(); ++k)
            drawSegments(painter, wrappedLine(points[k - 1], points[k]));
    }
}

void TrackRenderer::output(QPainter& painter, std::uint32_t displayFlags, std::int64_t time,
                           const QRect& rect) {
    if (!(displayFlags & SKORVAL_PRINTER)) {
        const int x =
            rect.width() < kMapWidth + 1 ? 0 : (rect.width() - kMapWidth) / 2 + rect.left();
        const int y =
            rect.height() < kMapHeight + 1 ? 0 : (rect.height() - kMapHeight) / 2 + rect.top();
        painter.drawImage(QPoint(x, y), m_canvas);
        return;
    }
    if (haveFonts()) {
        ensureFonts();
        QPainter stamp(&m_canvas);
        stamp.setFont(m_normalFont);
        stamp.setPen(Qt::black);
        const std::string date = printedDateText(time, (displayFlags & SKORVAL_LOCAL_TIME) != 0);
        stamp.drawText(QRect(QPoint(492, 405), QPoint(629, 434)), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromLatin1(date.data(), qsizetype(date.size())));
    }
    // The page gets the largest picture of the map's proportions that fits,
    // without blending pixels.
    const QImage picture = m_canvas.convertToFormat(QImage::Format_RGB888);
    int width = rect.width();
    int height = rect.height();
    if (std::int64_t(width) * kMapHeight <= std::int64_t(height) * kMapWidth)
        height = static_cast<int>(std::int64_t(width) * kMapHeight / kMapWidth);
    else
        width = static_cast<int>(std::int64_t(height) * kMapWidth / kMapHeight);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, width, height), picture);
    painter.restore();
}

} // namespace skorval
