// The animation window's line in a window configuration.

#include "halvex_anim_view.h"

#include "halvex_anim_doc.h"

#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>

#include <array>

namespace {

constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
// A left or top below this means the line gives no position.
constexpr int kNoPosition = -50;

} // namespace

QString CHalvexAnimView::placementLine() const {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    const QRect g = frame ? frame->geometry() : geometry();
    int show = kShowNormal;
    if (frame && frame->isMinimized())
        show = kShowMinimized;
    else if (frame && frame->isMaximized())
        show = kShowMaximized;
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 0")
        .arg(g.left())
        .arg(g.top())
        .arg(g.left() + g.width())
        .arg(g.top() + g.height())
        .arg(m_zoom)
        .arg(m_scroll->horizontalScrollBar()->value())
        .arg(m_scroll->verticalScrollBar()->value())
        .arg(show);
}

bool CHalvexAnimView::applyPlacementLine(const QString& line) {
    const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 4)
        return false;
    std::array<int, 9> v{0, 0, 0, 0, -1, -1, -1, kShowNormal, 0};
    for (qsizetype i = 0; i < fields.size() && i < 9; ++i) {
        bool ok = false;
        v[static_cast<std::size_t>(i)] = fields[i].toInt(&ok);
        if (!ok)
            return false;
    }
    const auto [left, top, right, bottom, zoomIndex, scrollX, scrollY, show, defaults] = v;
    // A configuration may ask for the overlay and palette the image name
    // implies; the sequence then differs from its file.
    if (defaults == 1 && m_document) {
        m_document->applyImageNameDefaults();
        m_document->setModified();
    }
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The line's size replaces the one the sequence stored.
    m_sized = true;
    if (zoomIndex >= 0)
        setZoom(zoomIndex);
    if (frame && left >= kNoPosition && top >= kNoPosition) {
        if (right > left && bottom > top)
            frame->setGeometry(left, top, right - left, bottom - top);
        else
            frame->move(left, top);
    }
    if (frame && show == kShowMinimized)
        frame->showMinimized();
    else if (frame && show == kShowMaximized)
        frame->showMaximized();
    const int x = scrollX;
    const int y = scrollY;
    QTimer::singleShot(0, this, [this, x, y] {
        if (x >= 0)
            m_scroll->horizontalScrollBar()->setValue(x);
        if (y >= 0)
            m_scroll->verticalScrollBar()->setValue(y);
    });
    return true;
}
