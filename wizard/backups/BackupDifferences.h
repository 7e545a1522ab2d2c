#pragma once

#include "QuorvellaneSettings.h"
#include "SummaryPanelView.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// How one backup is told apart in the list of "Restore earlier settings…": when it was taken, in
// local time and the shown language's format, and the values in which it differs from the settings
// the pages show now, in the summary page's words (label and value of each line).
class BackupDifferences {
    Q_DECLARE_TR_FUNCTIONS(BackupDifferences)
public:
    // The summary's lines of `backup` that `now` does not show alike (a line `now` lacks counts).
    static std::vector<SummaryPanelView::Line> differing(const QuorvellaneSettings& backup,
                                                         const QuorvellaneSettings& now);

    struct Row {
        QString taken;       // the date and time
        QString differences; // the differing lines, "same as now", or why there are none to show
        QString note;        // empty, or that the read had brought values into range
        // The whole entry in one text, for a screen reader and a switch's list.
        QString spoken() const;
    };
    // `settings` nullopt: the backup's file could not be loaded.
    static Row row(std::chrono::system_clock::time_point taken, const std::optional<QuorvellaneSettings>& settings,
                   const std::vector<std::string>& adjustments, const QuorvellaneSettings& now);

    static QString takenText(std::chrono::system_clock::time_point taken);
    static QString sameAsNowText();
};
