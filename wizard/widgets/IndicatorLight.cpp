#include "IndicatorLight.h"

#include "PagePalette.h"
#include "TextStyles.h"

#include <QPainter>
#include <QPainterPath>

IndicatorLight::IndicatorLight(const QString& subject, QWidget* parent) : QWidget(parent), _subject(subject) {
    setFixedSize(20, 20);
    publishName();
}

void IndicatorLight::setMeaning(const QString& whenLit, const QString& whenNotLit) {
    _whenLit = whenLit;
    _whenNotLit = whenNotLit;
    publishName();
}

QString IndicatorLight::spokenName() const {
    const QString& meaning = _lit ? _whenLit : _whenNotLit;
    if (meaning.isEmpty()) {
        if (_lit)
            //: A lamp's name for a screen reader (also its tooltip), %1 which lamp it is (e.g.
            //: "SHORT indicator").
            return tr("%1: lit").arg(_subject);
        //: A lamp's name for a screen reader (also its tooltip), %1 which lamp it is (e.g.
        //: "SHORT indicator").
        return tr("%1: not lit").arg(_subject);
    }
    if (_lit)
        //: A lamp's name for a screen reader (also its tooltip), %1 which lamp it is (e.g. "Clarity
        //: indicator"), %2 what its being lit means (e.g. "above threshold").
        return tr("%1: lit, %2").arg(_subject, meaning);
    //: A lamp's name for a screen reader (also its tooltip), %1 which lamp it is (e.g. "Clarity
    //: indicator"), %2 what its being unlit means (e.g. "below threshold").
    return tr("%1: not lit, %2").arg(_subject, meaning);
}

void IndicatorLight::publishName() {
    const QString name = spokenName();
    if (accessibleName() != name)
        setAccessibleName(name);
    setToolTip(name);
}

void IndicatorLight::setLit(bool lit) {
    if (lit == _lit)
        return;
    _lit = lit;
    updateName();
    update();
}

QColor IndicatorLight::color() const {
    return _lit ? TextStyles::green() : TextStyles::grey();
}

QColor IndicatorLight::shownColor() const {
    return PagePalette::legible(color(), {PagePalette::behind(this)}, PagePalette::markContrast);
}

QColor IndicatorLight::checkColor() const {
    return PagePalette::onMark(shownColor());
}

void IndicatorLight::updateName() {
    if (_nameChangeSender)
        _nameChangeSender();
    else
        publishName();
}

void IndicatorLight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shownColor());
    painter.drawEllipse(QRectF(rect()));
    if (_lit) {
        QPainterPath check;
        check.moveTo(5.5, 10.5);
        check.lineTo(8.8, 13.8);
        check.lineTo(14.8, 6.6);
        painter.setPen(QPen(checkColor(), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
}
