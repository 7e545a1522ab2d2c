#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Asks the user for a settings file. The answer arrives later, on the GUI thread, through `done`:
// a location, or none when the user cancelled. The window stays usable meanwhile. Tests put a
// chooser of their own in its place.
class FileChooser {
public:
    using Answer = std::function<void(std::optional<QString>)>;
    virtual ~FileChooser() = default;
    virtual void chooseFileToOpen(QWidget* parent, Answer done) = 0;
    // `suggestedPath`: the folder to start in and the name to offer.
    virtual void chooseFileToSave(QWidget* parent, const QString& suggestedPath, Answer done) = 0;
};
