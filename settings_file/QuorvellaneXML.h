#pragma once

#include "Problem.h"
#include "QuorvellaneModelTypes.h"

#include <QString>
#include <QXmlStreamAttributes>
#include <map>
#include <optional>
#include <string>

// The reader of one settings-file load. The parser hands it every element start; it picks the
// values out of each `VibrationSwitch` element, and `valid` tells whether all nine were found.
// How each attribute's text is read, and what its absence is called, is in SettingsAttributeTable.
class QuorvellaneXML {
public:
    using OutputPath = QuorvellaneModelTypes::OutputPath;
    using OutputMode = QuorvellaneModelTypes::OutputMode;
    using OutputKey = QuorvellaneModelTypes::OutputKey;

    std::optional<OutputPath> outputPath;
    std::optional<OutputMode> outputMode;
    std::optional<bool> longEnabled;
    std::optional<bool> shortEnabled;
    std::optional<OutputKey> longOutputKey;
    std::optional<OutputKey> shortOutputKey;
    std::optional<OutputKey> directOutputKey;
    std::optional<float> sensitivity;
    std::optional<float> cutoff;
    // The attribute texts that the two numbers were read from, for checks that need the form
    // of the number and for messages that quote it.
    std::string sensitivityText;
    std::string cutoffText;

    // The start-element handler. Elements of any other name are passed over; a `VibrationSwitch`
    // element anywhere in the document sets the fields of the attributes it carries, so a later
    // element overwrites what an earlier one set.
    void didStartElement(const QString& elementName, const QXmlStreamAttributes& attributes);

    // Examines the fields in file order; the first empty one sets lastProblem, logs a line and
    // makes the result false: when the attribute was in the file with a text that names no value,
    // the attribute row's kind for that (attributeInvalid, "Invalid …"; keyNameUnknown and
    // numberMissing, which also quote the text), attributeMissing ("Missing …") when it was not
    // there. Runs afresh on every call; a true result leaves lastProblem alone.
    bool valid();

    const std::optional<Problem>& lastProblem() const { return _lastProblem; }
    // The English of lastProblem; empty without one.
    std::string lastError() const;

private:
    void takeAttribute(const std::string& name, const QString& value);

    std::optional<Problem> _lastProblem;
    // The attributes that some element carried, each with the last text it had.
    std::map<std::string, std::string> _given;
};
