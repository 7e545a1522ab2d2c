#include "BackupDifferences.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>

std::vector<SummaryPanelView::Line> BackupDifferences::differing(const QuorvellaneSettings& backup,
                                                                 const QuorvellaneSettings& now) {
    const std::vector<SummaryPanelView::Line> shownNow = SummaryPanelView::lines(now);
    std::vector<SummaryPanelView::Line> out;
    for (const SummaryPanelView::Line& line : SummaryPanelView::lines(backup)) {
        const bool same = std::any_of(shownNow.begin(), shownNow.end(), [&](const SummaryPanelView::Line& other) {
            return other.label == line.label && other.value == line.value;
        });
        if (!same)
            out.push_back(line);
    }
    return out;
}

QString BackupDifferences::takenText(std::chrono::system_clock::time_point taken) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(taken.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)).toLocalTime();
    return QLocale().toString(local, QLocale::ShortFormat);
}

QString BackupDifferences::sameAsNowText() {
    //: In the list of backups: the backup holds the settings the pages show now.
    return tr("same as now");
}

BackupDifferences::Row BackupDifferences::row(std::chrono::system_clock::time_point taken,
                                              const std::optional<QuorvellaneSettings>& settings,
                                              const std::vector<std::string>& adjustments,
                                              const QuorvellaneSettings& now) {
    Row row;
    row.taken = takenText(taken);
    if (!settings) {
        //: In the list of backups: the backup's file could not be read; it cannot be restored.
        row.differences = tr("This backup could not be read.");
    } else if (*settings == now) {
        row.differences = sameAsNowText();
    } else {
        QStringList parts;
        for (const SummaryPanelView::Line& line : differing(*settings, now))
            parts << line.label + QLatin1Char(' ') + line.value;
        //: In the list of backups: it differs from the settings shown now only in values the
        //: summary does not show (such as the key of an output that is off).
        row.differences = parts.isEmpty() ? tr("differs only in values not in use") : parts.join(QLatin1Char('\n'));
    }
    if (!adjustments.empty())
        //: In the list of backups: the device held values out of range when it was backed up.
        row.note = tr("The device held values out of range; the backup holds them brought into range.");
    return row;
}

QString BackupDifferences::Row::spoken() const {
    QStringList parts{taken, QString(differences).replace(QLatin1Char('\n'), QLatin1String("; "))};
    if (!note.isEmpty())
        parts << note;
    return parts.join(QLatin1String(". "));
}
