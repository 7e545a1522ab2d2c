/*
 * Turns numbers into text for the pages, mostly by letting ReadingText round and write the digits
 * and then swapping in the default locale's signs.
 */
#include "ShownNumbers.h"

#include "ReadingText.h"

#include <QCoreApplication>
#include <QLocale>

namespace ShownNumbers {

// Every point and hyphen is replaced, so pass a bare number, not a sentence or a file name.
QString localized(const std::string& pointText) {
    QString text = QString::fromStdString(pointText);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    const QString minus = QLocale().negativeSign();
    if (minus != QLatin1String("-"))
        text.replace(QLatin1Char('-'), minus);
    return text;
}

QString decimal(double value, int decimals) {
    return QLocale().toString(value, 'f', decimals);
}

QString clarity(float clarity) {
    return localized(ReadingText::clarityOnPageScale(clarity));
}

QString clarity(double clarity) {
    return localized(ReadingText::clarityOnPageScale(clarity));
}

QString seconds(double seconds) {
    //: A length of time in seconds, %1 the number with two decimals: "1.50s".
    return QCoreApplication::translate("ShownNumbers", "%1s").arg(twoDecimals(seconds));
}

QString twoDecimals(double value) {
    return localized(ReadingText::twoDecimals(value));
}

} // namespace ShownNumbers
