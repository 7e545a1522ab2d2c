#pragma once

#include "Problem.h"

#include <QCoreApplication>
#include <QString>

// The failures of the device layer and the settings file in the wizard's language: one whole
// sentence (with placeholders for its nodes, codes and names) per kind of problem and per attribute
// of the settings file, so that a translator gets sentences, not fragments. Without a translation
// each text is word for word the English of ProblemText.
class ProblemTexts {
    Q_DECLARE_TR_FUNCTIONS(ProblemTexts)

public:
    // The kind's text, then, where the problem says what happened, that line after a blank line.
    static QString shown(const Problem& problem);
    // Why a settings file could not be read, parsed or written, as a phrase without a full stop
    // ("No space left on device"); empty where the problem does not say.
    static QString fileReason(const Problem& problem);

private:
    static QString codedText(const Problem& problem);
};
