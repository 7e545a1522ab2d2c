// Draws the wizard's logo, resources/Logo.png: a hum wave across a round deep-teal badge. Run it
// again after changing the design: qv_logo_generator <output.png>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const char* out = argc > 1 ? argv[1] : "Logo.png";
    const int side = 256;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QRadialGradient badge(QPointF(side * 0.38, side * 0.32), side * 0.75);
    badge.setColorAt(0.0, QColor(38, 170, 180));
    badge.setColorAt(1.0, QColor(10, 70, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(badge);
    p.drawEllipse(QRectF(4, 4, side - 8, side - 8));

    // The hum: a wave that swells in the middle and fades at both ends.
    QPainterPath wave;
    const double left = side * 0.14, right = side * 0.86, mid = side * 0.5;
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0;
        const double x = left + t * (right - left);
        const double envelope = std::pow(std::sin(M_PI * t), 1.6);
        const double y = mid - envelope * side * 0.2 * std::sin(2 * M_PI * 4.5 * t);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(255, 255, 255), side * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);

    // A small dot under the wave: the sensor on the throat.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 196, 70));
    p.drawEllipse(QPointF(mid, side * 0.8), side * 0.045, side * 0.045);
    p.end();

    if (!image.save(QString::fromLocal8Bit(out))) {
        std::fprintf(stderr, "could not write %s\n", out);
        return 1;
    }
    return 0;
}
