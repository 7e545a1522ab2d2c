// The settings sheet on paper: the drawing of its one page, the PDF and the file.
#include "SettingsSheet.h"

#include "QuorvellaneXMLWriter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// The fonts of the page. DejaVu Sans is installed with the program (fonts-dejavu-core); where it
// is missing the system's sans serif takes its place.
QFont sheetFont(double points, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    // Without shaping, "fi" and "ff" stay two letters: the PDF's text reads as it is written.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

// Sizes on the page in points; the painter works in the device's dots.
constexpr double titlePoints = 20;
constexpr double textPoints = 11;
constexpr double markWidth = 16;
constexpr double labelGap = 12;
constexpr double rowGap = 6;
constexpr double noteLineGap = 26;
constexpr double pageMarginMm = 20;

// Writes the page top-down, keeping the place of the next line.
class PageWriter {
public:
    PageWriter(QPainter& painter, double width, double dotsPerPoint)
        : _painter(painter), _width(width), _dpp(dotsPerPoint) {}

    double dots(double points) const { return points * _dpp; }
    double y() const { return _y; }
    void skip(double points) { _y += dots(points); }

    // A paragraph across the page; returns its height.
    double paragraph(const QString& text, const QFont& font) { return cell(text, font, 0, _width, true); }

    // One text in a column from `left` (dots) of `width` (dots), wrapped at its words; moves down
    // when `advance` is set. Returns the height it took.
    double cell(const QString& text, const QFont& font, double left, double width, bool advance) {
        _painter.setFont(font);
        const QRectF room(left, _y, width, 1e6);
        const QRectF used = _painter.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        _painter.drawText(QRectF(left, _y, width, used.height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                          text);
        if (advance)
            _y += used.height();
        return used.height();
    }

    void rowDone(double height) { _y += height; }

    // A line across the page, to write a note on.
    void rule() { _painter.drawLine(QPointF(0, _y), QPointF(_width, _y)); }

private:
    QPainter& _painter;
    double _width;
    double _dpp;
    double _y = 0;
};

} // namespace

void SettingsSheet::draw(QPainter& painter, double pageWidth, double pageHeight, double dotsPerPoint) const {
    painter.save();
    painter.setPen(QPen(Qt::black, dotsPerPoint * 0.6));
    PageWriter page(painter, pageWidth, dotsPerPoint);
    page.paragraph(title(), sheetFont(titlePoints, true));
    page.skip(10);
    const QFont text = sheetFont(textPoints);
    const QFont bold = sheetFont(textPoints, true);
    page.paragraph(dateLine(), text);
    page.paragraph(deviceLine(), text);
    page.paragraph(serialLine(), text);
    page.skip(14);

    // The labels' column is as wide as the widest label (in bold, as a changed line has it), so
    // that the values start on one line and keep the rest of the page.
    double labelWidth = 0;
    const QFontMetricsF boldMetrics(bold, painter.device());
    for (const Line& line : _lines)
        labelWidth = std::max(labelWidth, boldMetrics.horizontalAdvance(line.label));
    const double markLeft = 0;
    const double labelLeft = page.dots(markWidth);
    const double valueLeft = std::min(labelLeft + labelWidth + page.dots(labelGap), pageWidth / 2);
    for (const Line& line : _lines) {
        double height = 0;
        if (line.changed)
            height = page.cell(mark(), bold, markLeft, page.dots(markWidth), false);
        height = std::max(height, page.cell(line.label, line.changed ? bold : text, labelLeft,
                                            valueLeft - labelLeft - page.dots(labelGap / 2), false));
        height = std::max(height, page.cell(line.value, line.changed ? bold : text, valueLeft,
                                            pageWidth - valueLeft, false));
        page.rowDone(height);
        page.skip(rowGap);
    }
    page.skip(4);
    page.paragraph(legend(), sheetFont(textPoints - 1));
    page.skip(20);

    page.paragraph(notesHeading(), bold);
    page.skip(noteLineGap);
    while (page.y() + page.dots(4) < pageHeight) {
        page.rule();
        page.skip(noteLineGap);
    }
    painter.restore();
}

bool SettingsSheet::draw(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dotsPerPoint = device.logicalDpiY() / 72.0;
    draw(painter, device.width(), device.height(), dotsPerPoint);
    painter.end();
    return true;
}

QByteArray SettingsSheet::pdf() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(pageMarginMm, pageMarginMm, pageMarginMm, pageMarginMm),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(title());
        writer.setCreator(QStringLiteral("Quorvellane setup wizard"));
        draw(writer);
    }
    buffer.close();
    return bytes;
}

std::optional<Problem> SettingsSheet::save(const std::string& path, AtomicFileReplace::SystemCalls& calls) const {
    const QByteArray bytes = pdf();
    const AtomicFileReplace::Outcome outcome =
        AtomicFileReplace::replace(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), calls);
    if (outcome.ok())
        return std::nullopt;
    return QuorvellaneXMLWriter::notSaved(path, outcome);
}
