#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <set>
#include <string>
#include <utility>

// A translator that returns every text it is asked for between two marks ("«Next»"), for the
// named contexts only or, with none named, for all: a test then sees which shown texts went
// through the translation, and whole.
class MarkingTranslator : public QTranslator {
public:
    MarkingTranslator(QString open, QString close, std::set<std::string> contexts = {})
        : _open(std::move(open)), _close(std::move(close)), _contexts(std::move(contexts)) {}

    QString marked(const QString& english) const { return _open + english + _close; }

    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (!_contexts.empty() && (!context || !_contexts.count(context)))
            return {};
        return marked(QString::fromUtf8(source));
    }
    bool isEmpty() const override { return false; }

private:
    QString _open;
    QString _close;
    std::set<std::string> _contexts;
};

// Installs a translator on the application for as long as it lives.
class InstalledTranslator {
public:
    explicit InstalledTranslator(QTranslator& translator) : _translator(translator) {
        QCoreApplication::installTranslator(&_translator);
    }
    ~InstalledTranslator() { QCoreApplication::removeTranslator(&_translator); }
    InstalledTranslator(const InstalledTranslator&) = delete;
    InstalledTranslator& operator=(const InstalledTranslator&) = delete;

private:
    QTranslator& _translator;
};
