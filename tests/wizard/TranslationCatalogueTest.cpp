// The catalogues as translators hand them over: every text translated and finished, and each
// translation keeps what the code fills in or the keyboard needs (the %1 placeholders, a plural's
// forms, a mnemonic).
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

struct Message {
    QString context;
    QString source;
    QStringList translations; // one, or a plural's forms
    bool unfinished = false;
    bool plural = false;
};

std::vector<Message> readCatalogue(const QString& path) {
    std::vector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            current = Message{context,
                              {},
                              {},
                              false,
                              xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
        } else if (name == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            current.unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            if (current.plural) {
                while (xml.readNextStartElement())
                    current.translations << xml.readElementText();
            } else {
                current.translations << xml.readElementText();
            }
            messages.push_back(current);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// The placeholders a text holds: %1 … %99 and %n, each once however often it occurs.
QSet<QString> placeholders(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("%(\\d{1,2}|n)"));
    QSet<QString> found;
    for (const QRegularExpressionMatch& m : marker.globalMatch(text))
        found.insert(m.captured(0));
    return found;
}

// A mnemonic: an ampersand before a letter, not "&&".
bool hasMnemonic(const QString& text) {
    static const QRegularExpression mnemonic(QStringLiteral("(^|[^&])&[^&\\s]"));
    return mnemonic.match(text).hasMatch();
}

std::string where(const Message& m) {
    return (m.context + QStringLiteral(": ") + m.source).toStdString();
}

} // namespace

// The German catalogue, and the English one that gives the texts with a count their singular.
class TranslationCatalogue : public ::testing::TestWithParam<const char*> {};

TEST_P(TranslationCatalogue, EveryTextIsFinishedAndKeepsItsPlaceholders) {
    const std::vector<Message> messages =
        readCatalogue(QStringLiteral(QV_SOURCE_DIR "/wizard/translations/") + QLatin1String(GetParam()));
    ASSERT_GT(messages.size(), 0u) << "the catalogue could not be read";
    for (const Message& m : messages) {
        SCOPED_TRACE(where(m));
        EXPECT_FALSE(m.unfinished);
        ASSERT_FALSE(m.translations.isEmpty());
        if (m.plural) {
            EXPECT_EQ(m.translations.size(), 2) << "German and English have a singular and a plural";
        }
        for (const QString& t : m.translations) {
            EXPECT_FALSE(t.trimmed().isEmpty());
            // A plural's singular may say "one" instead of %n; every other placeholder must stay.
            QSet<QString> expected = placeholders(m.source);
            QSet<QString> got = placeholders(t);
            if (m.plural) {
                expected.remove(QStringLiteral("%n"));
                got.remove(QStringLiteral("%n"));
            }
            EXPECT_EQ(got, expected) << t.toStdString();
            EXPECT_EQ(hasMnemonic(t), hasMnemonic(m.source)) << t.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogues, TranslationCatalogue,
                         ::testing::Values("quorvellane_de.ts", "quorvellane_en.ts"));
