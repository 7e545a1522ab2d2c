#pragma once

#include "TestProcess.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

// The text of a PDF as poppler's pdftotext reads it (Debian's poppler-utils), with its layout kept:
// each line of the page is one line of text, its columns apart by spaces.
namespace PdfText {

inline QString tool() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// The text of the PDF file; empty when pdftotext failed (the test then fails on what is missing).
inline QString ofFile(const QString& path) {
    const ProcessResult r =
        TestProcess::run(tool(), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                  QStringLiteral("-")});
    EXPECT_TRUE(r.finished && r.exitCode == 0) << "pdftotext " << path.toStdString() << ": " << r.errText();
    return QString::fromUtf8(r.out);
}

inline QString ofBytes(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    return ofFile(path);
}

// pdftotext ends each page with a form feed.
inline int pageCount(const QString& text) {
    return static_cast<int>(text.count(QLatin1Char('\f')));
}

// A line of the sheet's table: the label, then (after a gap of spaces) the value; `marked` when
// the mark stands before it.
struct Row {
    bool marked = false;
    QString value;
};

// The table line that starts with `label` (after the mark, if any); none when no line does.
inline std::optional<Row> row(const QString& text, const QString& label, const QString& mark) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString rest = line.trimmed();
        Row found;
        if (rest.startsWith(mark + QLatin1Char(' '))) {
            found.marked = true;
            rest = rest.mid(mark.size()).trimmed();
        }
        if (!rest.startsWith(label))
            continue;
        const QString after = rest.mid(label.size());
        if (!after.startsWith(QStringLiteral("  ")))
            continue;
        found.value = after.trimmed();
        return found;
    }
    return std::nullopt;
}

} // namespace PdfText

// A test that reads PDFs needs pdftotext. Without it the test is skipped, with the reason, except
// under CI (the variable CI set), where a missing tool is a failure.
#define QV_REQUIRE_PDFTOTEXT()                                                                                 \
    do {                                                                                                       \
        if (PdfText::tool().isEmpty()) {                                                                       \
            if (qEnvironmentVariableIsSet("CI"))                                                               \
                FAIL() << "pdftotext is missing (install poppler-utils; scripts/bootstrap does)";            \
            GTEST_SKIP() << "pdftotext is missing: install poppler-utils to run this test";                    \
        }                                                                                                      \
    } while (false)
