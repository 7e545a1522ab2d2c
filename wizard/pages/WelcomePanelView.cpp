#include "WelcomePanelView.h"

#include "HumAccess.h"
#include "PageContext.h"
#include "QuorvellaneSwitch.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

static void initWizardResources() {
    Q_INIT_RESOURCE(wizard);
}

namespace {
// The logo shrunk to `side` pixels by averaging the source pixels under each target pixel, and cut
// to a circle with a soft edge. Qt's own smooth scaling and clipped drawing would do as well, but
// they spread the work over a thread pool for no gain at this size.
QImage roundScaled(const QImage& source, int side) {
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    const double step = static_cast<double>(src.width()) / side;
    for (int y = 0; y < side; ++y) {
        const int y0 = static_cast<int>(y * step), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * step));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int x0 = static_cast<int>(x * step),
                      x1 = std::max(x0 + 1, static_cast<int>((x + 1) * step));
            long sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = y0; sy < y1 && sy < src.height(); ++sy) {
                const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
                for (int sx = x0; sx < x1 && sx < src.width(); ++sx, ++n) {
                    sum[0] += qRed(in[sx]);
                    sum[1] += qGreen(in[sx]);
                    sum[2] += qBlue(in[sx]);
                    sum[3] += qAlpha(in[sx]);
                }
            }
            n = std::max(n, 1);
            // The part of this pixel inside the circle, from 4 × 4 samples.
            int inside = 0;
            const double r = side / 2.0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4 - r, dy = y + (sy + 0.5) / 4 - r;
                    inside += dx * dx + dy * dy <= r * r;
                }
            const long weight = static_cast<long>(n) * 16;
            line[x] = qRgba(int(sum[0] * inside / weight), int(sum[1] * inside / weight),
                            int(sum[2] * inside / weight), int(sum[3] * inside / weight));
        }
    }
    return out;
}
} // namespace

WelcomePanelView::WelcomePanelView(QuorvellaneSwitch& quorvellane, QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane) {
    initWizardResources();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    // 100 points of logo and 2 points around it for its shadow, inside the 20 points of padding.
    logo->setFixedSize(104, 104);
    logo->setPixmap(roundLogo(100, devicePixelRatioF()));
    logo->setAccessibleName(tr("Quorvellane logo"));
    auto* logoBox = new QVBoxLayout;
    logoBox->setContentsMargins(18, 18, 18, 18);
    logoBox->addWidget(logo);
    logoBox->addStretch(1);
    row->addLayout(logoBox);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 20, TextStyles::padding(), TextStyles::padding());
    auto* title = new WrappedLabel(titleText(), 250, this);
    title->setFont(TextStyles::headline());
    title->setObjectName(QStringLiteral("title"));
    auto* instructions = new WrappedLabel(instructionsText(), 250, this);
    instructions->setObjectName(QStringLiteral("instructions"));
    column->addWidget(title);
    column->addWidget(instructions);
    _humAccessNote = new WrappedLabel(humAccessText(), 250, this);
    _humAccessNote->setObjectName(QStringLiteral("humAccessNote"));
    // A paragraph of its own after the instructions, a blank line apart as theirs are.
    _humAccessNote->setContentsMargins(0, _humAccessNote->fontMetrics().lineSpacing(), 0, 0);
    _humAccessNote->hide();
    column->addWidget(_humAccessNote);
    column->addStretch(1);
    row->addLayout(column, 1);
}

WelcomePanelView::WelcomePanelView(const PageContext& context, QWidget* parent)
    : WelcomePanelView(context.quorvellane, parent) {
    const HumAccess* humAccess = &context.humAccess;
    showHumAccess(*humAccess);
    connect(humAccess, &HumAccess::stateChanged, this, [this, humAccess] { showHumAccess(*humAccess); });
}

void WelcomePanelView::showHumAccess(const HumAccess& humAccess) {
    // Hidden rather than empty, so that a screen reader meets no blank paragraph.
    _humAccessNote->setVisible(humAccess.isOn());
}

ButtonOptions WelcomePanelView::buttons(const QuorvellaneSwitch&) {
    return ButtonOptions::Next | ButtonOptions::Close;
}

QString WelcomePanelView::titleText() {
    return tr("Welcome to the Quorvellane Setup Wizard!");
}

QString WelcomePanelView::instructionsText() {
    //: "Pairing" and "Power" are the two buttons on the device; Next is the wizard's button.
    return tr(
        "This program will walk you through the steps of setting up your Quorvellane. You can select your "
        "input options, output options, and calibration settings.\n\nTo begin, plug the USB dongle into "
        "your computer. Next, ensure that your Quorvellane is turned off. Put the Quorvellane in "
        "Configuration mode by holding down the Pairing button before pressing the Power button to turn "
        "it on.\n\nOnce you see the Quorvellane flash white, it will be in Configuration mode. Click Next "
        "to continue.");
}

QString WelcomePanelView::humAccessText() {
    //: Below the welcome page's instructions while hum access (the hums drive the wizard) is on.
    return tr("Hum access is on: it starts once the Quorvellane is connected and in Configuration mode. "
              "The wizard connects by itself as soon as it finds the dongle.");
}

QPixmap WelcomePanelView::roundLogo(int side, qreal devicePixelRatio) {
    initWizardResources();
    const int pixels = static_cast<int>(std::lround(side * devicePixelRatio));
    const int margin = static_cast<int>(std::lround(2 * devicePixelRatio));
    const QImage round = roundScaled(QImage(QStringLiteral(":/Logo")), pixels);
    QImage out(pixels + 2 * margin, pixels + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // A straight copy into the middle: no scaling, no clipping.
    for (int y = 0; y < pixels; ++y)
        std::memcpy(out.scanLine(y + margin) + margin * 4, round.constScanLine(y),
                    static_cast<size_t>(pixels) * 4);
    out.setDevicePixelRatio(devicePixelRatio);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const QRectF bounds(2, 2, side, side);
        // The shadow: black at a third of full opacity, one point wide, just outside the outline.
        painter.setPen(QPen(QColor(0, 0, 0, 84), 1.5));
        painter.drawEllipse(bounds.adjusted(-0.5, -0.5, 0.5, 0.5));
        painter.setPen(QPen(QColor(220, 30, 30), 4));
        painter.drawEllipse(bounds.adjusted(2, 2, -2, -2));
    }
    return QPixmap::fromImage(out);
}
