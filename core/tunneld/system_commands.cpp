/*
 * Runs one network tool synchronously and reports its result. It must start within five seconds
 * and exit within ten after its input is written. A run counts as ok only on a normal exit with
 * status 0; otherwise `error` names the tool by file name, its arguments and at most 300
 * characters of its standard error.
 */
#include "system_commands.h"

#include <QProcess>

SystemCommands::Result SystemCommands::run(const QString& program, const QStringList& args,
                                           const QByteArray& input)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    // The tools inherit nothing of ours but a plain environment.
    process.setProcessEnvironment(QProcessEnvironment());
    process.start();
    Result result;
    if (!process.waitForStarted(5000)) {
        result.error = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // Closing standard input even with no input lets a tool that reads it see end of file instead
    // of waiting for the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(10'000)) {
        // An overrunning tool is killed and given one more second to exit.
        process.kill();
        process.waitForFinished(1000);
        result.error = QStringLiteral("%1 did not finish in time").arg(program);
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!result.ok)
        result.error = QStringLiteral("%1 %2: %3")
                           .arg(program.section(QLatin1Char('/'), -1), args.join(QLatin1Char(' ')),
                                QString::fromUtf8(process.readAllStandardError()).trimmed().left(300));
    return result;
}
