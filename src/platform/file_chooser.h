#pragma once

#include <memory>
#include <optional>
#include <QCoroTask>
#include <QString>

// Asks the user where to save a file: the platform's save dialog. Tests and the inspector put their
// own chooser in place.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen absolute path, or nullopt when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveFile(QString title, QString suggestedName) = 0;

    static FileChooser& shared();
    static void setShared(std::shared_ptr<FileChooser> chooser);
};
