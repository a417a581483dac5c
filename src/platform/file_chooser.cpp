#include "platform/file_chooser.h"

#include "base/signal_wait.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>

namespace {
// The platform's own save dialog (native where the platform has one), shown without a nested event
// loop: the task waits for the dialog's answer.
class DialogFileChooser final : public FileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseSaveFile(QString title, QString suggestedName) override
    {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
        QPointer<QFileDialog> dialog =
            new QFileDialog(nullptr, title, folder + QLatin1Char('/') + suggestedName);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The kind of file is the suggested name's: a text export, a Markdown conversation.
        QString suffix = QFileInfo(suggestedName).suffix();
        if (suffix.isEmpty())
            suffix = QStringLiteral("txt");
        dialog->setNameFilter(QStringLiteral("*.") + suffix);
        dialog->setDefaultSuffix(suffix);
        dialog->selectFile(suggestedName);
        dialog->open();
        const auto result = co_await waitForSignal(dialog.data(), &QDialog::finished);
        if (!dialog || result != QDialog::Accepted)
            co_return std::nullopt;
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty() || files.first().isEmpty())
            co_return std::nullopt;
        co_return files.first();
    }
};

std::shared_ptr<FileChooser>& slot()
{
    static std::shared_ptr<FileChooser> chooser = std::make_shared<DialogFileChooser>();
    return chooser;
}
} // namespace

FileChooser& FileChooser::shared()
{
    return *slot();
}

void FileChooser::setShared(std::shared_ptr<FileChooser> chooser)
{
    slot() = std::move(chooser);
}
