#include "HumLogView.h"

#include "ChartFrame.h"
#include "ShownNumbers.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QString seconds(double s) {
    return ShownNumbers::seconds(s);
}

} // namespace

QString HumLogView::axisLabel(int seconds) {
    //: The hum log's scale: whole seconds, %1 e.g. "3".
    return tr("%1s").arg(QLocale().toString(seconds));
}

HumLogView::HumLogView(QWidget* parent) : CalibrationChart(QStringLiteral("humLog"), 1.0, parent), _log(10) {
    setAccessibleName(spokenState());
    keepHeightBounds();
}

QSize HumLogView::minimumSizeHint() const {
    // Narrow enough for a small screen: below each bar "0.80" and "S"/"L" where "0.80s" and
    // "SHORT" do not fit (the accessible name always says it in full).
    return QSize(10 * (fontMetrics().horizontalAdvance(QStringLiteral("0.00")) + 4) + 30,
                 80 + 3 * fontMetrics().height());
}

bool HumLogView::report(double s) {
    const bool added = _log.report(s);
    if (added)
        update();
    return added;
}

bool HumLogView::addMeasured(double s) {
    const bool added = _log.addMeasured(s);
    if (added)
        update();
    return added;
}

QString HumLogView::shortMark() {
    //: Under a bar of the hum log: the hum counts as short.
    return tr("SHORT");
}

QString HumLogView::longMark() {
    //: Under a bar of the hum log: the hum counts as long.
    return tr("LONG");
}

QStringList HumLogView::marks() const {
    QStringList out;
    for (const HumLog::Hum& h : _log.hums())
        out << (HumLog::isShort(h.seconds, cutoff()) ? shortMark() : longMark());
    return out;
}

QString HumLogView::spokenState() const {
    const auto& hums = _log.hums();
    if (hums.empty())
        return tr("Hum log: no hums yet");
    const double last = hums.back().seconds;
    const auto shorts = std::count_if(
        hums.begin(), hums.end(), [&](const HumLog::Hum& h) { return HumLog::isShort(h.seconds, cutoff()); });
    const int count = static_cast<int>(hums.size());
    const QString shortCount = QLocale().toString(static_cast<qlonglong>(shorts));
    const QString longCount = QLocale().toString(static_cast<qlonglong>(hums.size()) - shorts);
    QString state;
    if (HumLog::isShort(last, cutoff()))
        //: For a screen reader: %1 the length of the last hum (e.g. "0.80s"), which counts as short;
        //: %n hums in the log, %2 of them short and %3 long.
        state = tr("Hum log: last hum %1, short; %n hums: %2 short, %3 long", nullptr, count)
                    .arg(seconds(last), shortCount, longCount);
    else
        //: For a screen reader: %1 the length of the last hum (e.g. "1.60s"), which counts as long;
        //: %n hums in the log, %2 of them short and %3 long.
        state = tr("Hum log: last hum %1, long; %n hums: %2 short, %3 long", nullptr, count)
                    .arg(seconds(last), shortCount, longCount);
    if (hums.back().measured)
        //: For a screen reader, after what the hum log holds (%1, "Hum log: last hum 0.80s, short;
        //: 3 hums: …"): the last hum's length was measured by the wizard in the clarity readings,
        //: not reported by the device.
        state = tr("%1; the last hum measured by the wizard").arg(state);
    return state;
}

double HumLogView::scaleTop() const {
    double top = 3.0;
    for (const HumLog::Hum& h : _log.hums())
        top = std::max(top, h.seconds);
    return top;
}

ChartFrame HumLogView::frame() const {
    // Under the plot: each hum's length and its mark.
    return ChartFrame(size(), scaleTop(), fontMetrics().horizontalAdvance(axisLabel(3)),
                      fontMetrics().height(), 2);
}

void HumLogView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QFontMetrics fm(font());
    const ChartFrame frame = this->frame();
    const double top = frame.top();
    frame.drawPlotArea(p, pal);
    std::vector<double> grid;
    for (double s = 1.0; s < top; s += 1.0)
        grid.push_back(s);
    frame.drawGrid(p, pal, grid);
    frame.drawValueLabels(p, pal, fm,
                          {{0.0, axisLabel(0)}, {top, axisLabel(static_cast<int>(std::round(top)))}});
    drawHums(p, frame);
    drawLines(p, frame, false);
    if (_log.hums().empty())
        drawEmptyNote(p, frame);
}

// One bar per hum, its length and its mark under it.
void HumLogView::drawHums(QPainter& p, const ChartFrame& frame) const {
    const QRectF plot = frame.plot();
    const QPalette& pal = palette();
    const QFontMetrics fm(font());
    const auto& hums = _log.hums();
    const double slot = plot.width() / static_cast<double>(_log.capacity());
    const QColor bar = pal.color(QPalette::Text);
    for (size_t i = 0; i < hums.size(); ++i) {
        const double s = hums[i].seconds;
        const bool isShort = HumLog::isShort(s, cutoff());
        const double x = plot.left() + static_cast<double>(i) * slot;
        const QRectF body(x + slot * 0.2, frame.yOf(s), slot * 0.6, plot.bottom() - frame.yOf(s));
        drawBar(p, body, bar, isShort, hums[i].measured);
        p.setPen(pal.color(QPalette::Text));
        const QRectF under(x, plot.bottom() + 2, slot, fm.height());
        const bool roomy =
            slot >= std::max({fm.horizontalAdvance(shortMark()), fm.horizontalAdvance(longMark()),
                              fm.horizontalAdvance(seconds(s))}) +
                        4;
        // Where the length with its unit does not fit, the number alone.
        const QString length = roomy ? seconds(s) : ShownNumbers::twoDecimals(s);
        p.drawText(under, Qt::AlignHCenter | Qt::AlignTop, length);
        QString mark;
        if (roomy)
            mark = isShort ? shortMark() : longMark();
        else if (isShort)
            //: Under a narrow bar of the hum log, where "SHORT" does not fit: its first letter.
            mark = tr("S");
        else
            //: Under a narrow bar of the hum log, where "LONG" does not fit: its first letter.
            mark = tr("L");
        p.drawText(under.translated(0, fm.height()), Qt::AlignHCenter | Qt::AlignTop, mark);
    }
}

// Short hollow, long filled; a measured hum's outline dashed, and its fill hatched.
void HumLogView::drawBar(QPainter& p, const QRectF& body, const QColor& colour, bool isShort, bool measured) {
    if (!isShort && !measured) {
        p.fillRect(body, colour);
        return;
    }
    p.setPen(QPen(colour, 1.5, measured ? Qt::DashLine : Qt::SolidLine));
    p.setBrush(isShort ? QBrush(Qt::NoBrush) : QBrush(colour, Qt::BDiagPattern));
    p.drawRect(body.adjusted(0.75, 0.75, -0.75, 0));
}

// Before the first hum: where hums will appear. Away from the cutoff line, in the taller part of the
// plot above or below it, and on the page's colour so that no grid line runs through the words; over
// the whole plot when neither part has room for them.
void HumLogView::drawEmptyNote(QPainter& p, const ChartFrame& frame) const {
    const QPalette& pal = palette();
    const QFontMetrics fm(font());
    const QString text = tr("Each hum appears here when it ends.");
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    const QRectF inner = frame.plot().adjusted(4, 3, -4, -3);
    const double line = frame.yOf(cutoff());
    QRectF room = line - inner.top() >= inner.bottom() - line
                      ? QRectF(inner.left(), inner.top(), inner.width(), line - 3 - inner.top())
                      : QRectF(inner.left(), line + 3, inner.width(), inner.bottom() - line - 3);
    if (fm.boundingRect(room.toRect(), flags, text).height() > room.height())
        room = inner;
    const QRectF words = fm.boundingRect(room.toRect(), flags, text);
    p.fillRect(words.adjusted(-3, 0, 3, 0).intersected(inner), pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Text));
    p.drawText(room, flags, text);
}
