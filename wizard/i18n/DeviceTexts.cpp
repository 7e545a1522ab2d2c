#include "DeviceTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <vector>

namespace {

constexpr const char* context = "DeviceTexts";

// The texts the device layer and the settings file leave whole, word for word as they write them.
// A failure text that is put together from several of these (a paragraph, a blank line and an
// error code) is translated piece by piece, so the pieces are listed on their own.
const char* const fixedTexts[] = {
    // Connecting.
    QT_TRANSLATE_NOOP("DeviceTexts", "Already connected to the Quorvellane Device."),
    //: Followed, after a blank line, by one line per node that could not be opened.
    QT_TRANSLATE_NOOP(
        "DeviceTexts",
        "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port."),
    QT_TRANSLATE_NOOP("DeviceTexts", "Multiple dongles found. To ensure that you program the correct device, "
                                     "please remove any extra USB dongles."),
    QT_TRANSLATE_NOOP("DeviceTexts", "Error connecting to the serial port. It might already be in use."),
    //: Followed, after a blank line, by the error code.
    QT_TRANSLATE_NOOP("DeviceTexts", "The device sent an unrecognized response."),
    QT_TRANSLATE_NOOP("DeviceTexts",
                      "Please ensure that your Quorvellane is turned on and in configuration mode."),
    // Reading and writing the settings.
    //: Followed, after a blank line, by the error code. "Server" is the device.
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid message received from server."),
    QT_TRANSLATE_NOOP("DeviceTexts", "The Quorvellane is not connected, or the connection has been lost.\n\n"
                                     "Please ensure your device is connected and run this program again."),
    //: Programming the device. Followed, after a blank line, by the error code.
    QT_TRANSLATE_NOOP("DeviceTexts", "Disconnection during writing process. Your changes were not saved."),
    //: Programming the device. Followed, after a blank line, by the error code.
    QT_TRANSLATE_NOOP("DeviceTexts", "Failed to write instruction to device."),
    // Loading a settings file.
    QT_TRANSLATE_NOOP("DeviceTexts", "Could not load contents of XML file"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Could not parse XML file. Possibly invalid syntax."),
    //: The settings file has no value for it.
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing output path"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing output mode"),
    //: Whether the long-hum output is on.
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing long enabled"),
    //: Whether the short-hum output is on.
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing short enabled"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing long output key"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing short output key"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing direct output key"),
    //: The clarity threshold.
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing sensitivity"),
    //: The cutoff between short and long hums.
    QT_TRANSLATE_NOOP("DeviceTexts", "Missing cutoff"),
    //: The settings file has a value for it that names none.
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid output path"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid output mode"),
    //: Whether the long-hum output is on.
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid long enabled"),
    //: Whether the short-hum output is on.
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid short enabled"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid long output key"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid short output key"),
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid direct output key"),
    //: The clarity threshold.
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid sensitivity"),
    //: The cutoff between short and long hums.
    QT_TRANSLATE_NOOP("DeviceTexts", "Invalid cutoff"),
};

// What a placeholder of a text stands for, and so which characters it may take.
enum class Part {
    path,     // a node or file name: any characters, at least one
    fileText, // an attribute's text as a message quotes it: any characters, maybe none
    code,     // an error code such as CC/NR or PS/TC2
    name,     // a settings-file attribute name
    number,   // a limit of a range, as the settings file writes it
    node,     // an example node name, such as /dev/ttyACM0
};

// A text with variable parts: the English with %1, %2, … in order, and what each one is.
struct Template {
    const char* english;
    std::vector<Part> parts;
};

const Template templates[] = {
    //: %1 is a device node such as /dev/ttyACM0.
    {QT_TRANSLATE_NOOP(
         "DeviceTexts",
         "%1 is in use by another program. If it is the dongle, close that program and try again."),
     {Part::path}},
    //: %1 is a device node such as /dev/ttyACM0; "dialout" is the name of a system group.
    {QT_TRANSLATE_NOOP("DeviceTexts",
                       "Permission to open %1 was denied. Add your user to the group that owns "
                       "it (usually dialout) and log in again."),
     {Part::path}},
    //: %1 is the name given on the command line, %2 an example node such as /dev/ttyACM0.
    {QT_TRANSLATE_NOOP("DeviceTexts",
                       "%1 is not a serial device. Name the dongle's node instead, for example %2."),
     {Part::path, Part::node}},
    //: %1 is an error code such as CC/NR.
    {QT_TRANSLATE_NOOP("DeviceTexts", "(Error code: %1)"), {Part::code}},
    //: %1 is an error code such as HD/SC.
    {QT_TRANSLATE_NOOP("DeviceTexts", "Error code: %1"), {Part::code}},
    //: Reading the settings: the device did not answer in time. %1 is an error code such as QCHD/TO.
    {QT_TRANSLATE_NOOP("DeviceTexts", "Response timeout (Error code: %1)"), {Part::code}},
    //: Reading the settings. %1 is an error code such as QCHD/IV.
    {QT_TRANSLATE_NOOP("DeviceTexts", "Invalid response from dongle (Error code: %1)"), {Part::code}},
    //: Loading a settings file. %1 is the attribute name in the file (Sensitivity, stays as written),
    //: %2 and %3 the limits as the file writes them (with a decimal point), %4 the file's text.
    {QT_TRANSLATE_NOOP("DeviceTexts", "%1 must be a decimal number from %2 to %3 (the file has \"%4\")."),
     {Part::name, Part::number, Part::number, Part::fileText}},
    //: Loading a settings file. %1 is the attribute name in the file (Cutoff, stays as written),
    //: %2 and %3 the limits in seconds as the file writes them (with a decimal point), %4 the file's text.
    {QT_TRANSLATE_NOOP("DeviceTexts",
                       "%1 must be a decimal number of seconds from %2 to %3 (the file has \"%4\")."),
     {Part::name, Part::number, Part::number, Part::fileText}},
};

QString captureOf(Part part) {
    switch (part) {
    case Part::path:
        return QStringLiteral("(.+)");
    case Part::fileText:
        return QStringLiteral("(.*)");
    case Part::code:
        return QStringLiteral("([A-Z0-9]+(?:/[A-Z0-9]+)*)");
    case Part::name:
        return QStringLiteral("([A-Za-z]+)");
    case Part::number:
        return QStringLiteral("([-+]?[0-9][0-9.eE+-]*)");
    case Part::node:
        return QStringLiteral("(\\S+)");
    }
    return QStringLiteral("(.*)");
}

// A template as it is recognised: the fixed text before the first and after the last placeholder
// (a quick test before the expression is run) and the expression that captures each part.
struct Shape {
    const char* english;
    QString prefix;
    QString suffix;
    QRegularExpression expression;
};

Shape shapeOf(const Template& entry) {
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    const QString english = QString::fromUtf8(entry.english);
    QString pattern;
    QStringList literals;
    qsizetype at = 0;
    int expected = 1;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(english); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        Q_ASSERT(match.captured(1).toInt() == expected); // the parts are numbered in order
        Q_ASSERT(static_cast<size_t>(expected) <= entry.parts.size());
        literals << english.mid(at, match.capturedStart() - at);
        pattern += QRegularExpression::escape(literals.back()) + captureOf(entry.parts[expected - 1]);
        at = match.capturedEnd();
        ++expected;
    }
    Q_ASSERT(static_cast<size_t>(expected - 1) == entry.parts.size());
    literals << english.mid(at);
    pattern += QRegularExpression::escape(literals.back());
    Shape shape{entry.english, literals.front(), literals.back(),
                QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                   QRegularExpression::DotMatchesEverythingOption)};
    shape.expression.optimize();
    return shape;
}

// The English only: what is shown is translated at each call, in the language installed then.
struct Tables {
    QHash<QString, const char*> fixed;
    std::vector<Shape> shapes;
};

const Tables& tables() {
    static const Tables built = [] {
        Tables t;
        for (const char* english : fixedTexts)
            t.fixed.insert(QString::fromUtf8(english), english);
        for (const Template& entry : templates)
            t.shapes.push_back(shapeOf(entry));
        return t;
    }();
    return built;
}

QString translated(const char* english) {
    return QCoreApplication::translate(context, english);
}

QString filledIn(const QString& text, const QStringList& parts) {
    switch (parts.size()) {
    case 1:
        return text.arg(parts[0]);
    case 2:
        return text.arg(parts[0], parts[1]);
    case 3:
        return text.arg(parts[0], parts[1], parts[2]);
    case 4:
        return text.arg(parts[0], parts[1], parts[2], parts[3]);
    default:
        return text;
    }
}

// One known text, translated; none when it is not one.
std::optional<QString> shownPiece(const Tables& t, const QString& piece) {
    if (const auto fixed = t.fixed.constFind(piece); fixed != t.fixed.constEnd())
        return translated(fixed.value());
    for (const Shape& shape : t.shapes) {
        if (!piece.startsWith(shape.prefix) || !piece.endsWith(shape.suffix) ||
            piece.size() < shape.prefix.size() + shape.suffix.size())
            continue;
        const QRegularExpressionMatch match = shape.expression.match(piece);
        if (!match.hasMatch())
            continue;
        QStringList parts = match.capturedTexts();
        parts.removeFirst();
        return filledIn(translated(shape.english), parts);
    }
    return std::nullopt;
}

// A text of one or more known pieces joined by line breaks ("\n" or the blank line "\n\n"), from
// `from` on, each piece translated and the breaks kept; none when it is not made of known pieces.
// The shortest first piece that leaves a known rest wins, so that a text with a name in it is
// taken as a piece of its own even where a wider piece would match too (a name may hold any
// characters, line breaks included). `dead` holds the starts already found to lead nowhere.
std::optional<QString> shownFrom(const Tables& t, const QString& text, qsizetype from,
                                 QList<qsizetype>& dead) {
    if (dead.contains(from))
        return std::nullopt;
    for (qsizetype end = text.indexOf(u'\n', from); end >= 0; end = text.indexOf(u'\n', end + 1)) {
        const qsizetype breakLength = text.mid(end, 2) == QLatin1String("\n\n") ? 2 : 1;
        if (end + breakLength >= text.size())
            break;
        const std::optional<QString> first = shownPiece(t, text.mid(from, end - from));
        if (!first)
            continue;
        if (const std::optional<QString> rest = shownFrom(t, text, end + breakLength, dead))
            return *first + text.mid(end, breakLength) + *rest;
    }
    if (std::optional<QString> whole = shownPiece(t, text.mid(from)))
        return whole;
    dead.append(from);
    return std::nullopt;
}

// Beyond this many line breaks a text is only taken whole: failure texts have a few, and the
// search over the ways to split it grows with their square.
constexpr qsizetype maxBreaks = 32;

} // namespace

namespace DeviceTexts {

QString shown(const std::string& english) {
    const QString text = QString::fromStdString(english);
    const Tables& t = tables();
    if (text.count(u'\n') > maxBreaks)
        return shownPiece(t, text).value_or(text);
    QList<qsizetype> dead;
    return shownFrom(t, text, 0, dead).value_or(text);
}

} // namespace DeviceTexts
