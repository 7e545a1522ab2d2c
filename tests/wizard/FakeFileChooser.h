#pragma once

#include "FileChooser.h"

#include <QString>

#include <deque>
#include <optional>

// A file chooser that answers from a list: each question takes the next answer (a path, or none
// for Cancel). Without a prepared answer it cancels. It counts the questions it was asked.
class FakeFileChooser : public FileChooser {
public:
    void answerWith(std::optional<QString> answer) {
        _answers.push_back(Prepared{answer.has_value(), answer.value_or(QString())});
    }

    void chooseFileToOpen(QWidget*, Answer done) override {
        ++openQuestions;
        done(next());
    }
    void chooseFileToSave(QWidget*, const QString& suggestedPath, Answer done) override {
        ++saveQuestions;
        lastSuggestion = suggestedPath;
        done(next());
    }

    int openQuestions = 0;
    int saveQuestions = 0;
    QString lastSuggestion; // the path the last save question offered

private:
    struct Prepared {
        bool chosen = false;
        QString path;
    };
    std::optional<QString> next() {
        if (_answers.empty())
            return std::nullopt;
        const Prepared a = _answers.front();
        _answers.pop_front();
        if (!a.chosen)
            return std::nullopt;
        return a.path;
    }
    std::deque<Prepared> _answers;
};
