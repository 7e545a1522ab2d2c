#include "HumLogView.h"

#include "PagePalette.h"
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

HumLogView::HumLogView(QWidget* parent) : QWidget(parent), _log(10) {
    setObjectName(QStringLiteral("humLog"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(spokenState());
}

QSize HumLogView::sizeHint() const {
    return QSize(360, minimumSizeHint().height());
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

void HumLogView::setCutoff(double cutoff) {
    if (cutoff == _cutoff)
        return;
    _cutoff = cutoff;
    update();
}

void HumLogView::setSuggestion(std::optional<double> cutoff) {
    if (cutoff == _suggestion)
        return;
    _suggestion = cutoff;
    update();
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
        out << (HumLog::isShort(h.seconds, _cutoff) ? shortMark() : longMark());
    return out;
}

QString HumLogView::spokenState() const {
    const auto& hums = _log.hums();
    if (hums.empty())
        return tr("Hum log: no hums yet");
    const double last = hums.back().seconds;
    const auto shorts = std::count_if(
        hums.begin(), hums.end(), [&](const HumLog::Hum& h) { return HumLog::isShort(h.seconds, _cutoff); });
    const int count = static_cast<int>(hums.size());
    const QString shortCount = QLocale().toString(static_cast<qlonglong>(shorts));
    const QString longCount = QLocale().toString(static_cast<qlonglong>(hums.size()) - shorts);
    if (HumLog::isShort(last, _cutoff))
        //: For a screen reader: %1 the length of the last hum (e.g. "0.80s"), which counts as short;
        //: %n hums in the log, %2 of them short and %3 long.
        return tr("Hum log: last hum %1, short; %n hums: %2 short, %3 long", nullptr, count)
            .arg(seconds(last), shortCount, longCount);
    //: For a screen reader: %1 the length of the last hum (e.g. "1.60s"), which counts as long;
    //: %n hums in the log, %2 of them short and %3 long.
    return tr("Hum log: last hum %1, long; %n hums: %2 short, %3 long", nullptr, count)
        .arg(seconds(last), shortCount, longCount);
}

double HumLogView::scaleTop() const {
    double top = 3.0;
    for (const HumLog::Hum& h : _log.hums())
        top = std::max(top, h.seconds);
    return top;
}

void HumLogView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QFontMetrics fm(font());
    const double left = fm.horizontalAdvance(axisLabel(3)) + 6;
    const QRectF plot(left, fm.height() / 2.0 + 2, std::max(10.0, width() - left - 2),
                      std::max(10.0, height() - 2.5 * fm.height() - 6));
    const double top = scaleTop();
    const auto yOf = [&](double s) { return plot.bottom() - std::clamp(s, 0.0, top) / top * plot.height(); };

    p.fillRect(plot, pal.color(QPalette::Base));
    p.setPen(QPen(PagePalette::chartGrid(pal), 1));
    for (double s = 1.0; s < top; s += 1.0)
        p.drawLine(QPointF(plot.left(), yOf(s)), QPointF(plot.right(), yOf(s)));
    p.setPen(pal.color(QPalette::Text));
    for (double s : {0.0, top}) {
        const QString label = axisLabel(static_cast<int>(std::round(s)));
        p.drawText(QRectF(0, yOf(s) - fm.height() / 2.0, plot.left() - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, label);
    }

    const auto& hums = _log.hums();
    const double slot = plot.width() / static_cast<double>(_log.capacity());
    const QColor bar = pal.color(QPalette::Text);
    for (size_t i = 0; i < hums.size(); ++i) {
        const double s = hums[i].seconds;
        const bool isShort = HumLog::isShort(s, _cutoff);
        const double x = plot.left() + static_cast<double>(i) * slot;
        const QRectF body(x + slot * 0.2, yOf(s), slot * 0.6, plot.bottom() - yOf(s));
        if (isShort) {
            p.setPen(QPen(bar, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(body.adjusted(0.75, 0.75, -0.75, 0));
        } else {
            p.fillRect(body, bar);
        }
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

    if (_suggestion) {
        p.setPen(QPen(pal.color(QPalette::Text), 1.5, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), yOf(*_suggestion)), QPointF(plot.right(), yOf(*_suggestion)));
    }
    p.setPen(QPen(pal.color(QPalette::Highlight), 2));
    p.drawLine(QPointF(plot.left(), yOf(_cutoff)), QPointF(plot.right(), yOf(_cutoff)));
    p.setPen(QPen(PagePalette::chartFrame(pal), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    if (hums.empty()) {
        // Away from the cutoff line, in the taller part of the plot above or below it, and on the
        // page's colour so that no grid line runs through the words; over the whole plot when
        // neither part has room for them.
        const QString text = tr("Each hum appears here when it ends.");
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        const QRectF inner = plot.adjusted(4, 3, -4, -3);
        const double line = yOf(_cutoff);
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
}
