/*
 * Runs an application as a child and talks to it in lines: a command goes to its standard input,
 * and the next line of its standard output is parsed as JSON. The constructor only begins the
 * start, and started() waits until the child runs. send() reports a missing or malformed answer as
 * a small JSON object instead of throwing, so a test sees it in its comparison.
 */
#include "Support/AutomationProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

AutomationProcess::AutomationProcess(const std::filesystem::path& executable, const QStringList& arguments)
{
    process_.setProgram(QString::fromStdString(executable.string()));
    process_.setArguments(arguments);
    // Keeps standard error out of the lines that send() reads as answers.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
}

AutomationProcess::~AutomationProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool AutomationProcess::waitForExit(int milliseconds)
{
    // The state comes first because waitForFinished answers false for a process that has already
    // ended.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(milliseconds);
}

bool AutomationProcess::started()
{
    return process_.waitForStarted(10'000);
}

nlohmann::json AutomationProcess::send(const std::string& line)
{
    process_.write(QByteArray::fromStdString(line + "\n"));
    process_.waitForBytesWritten(5000);
    // Waits in short steps with this process's own events handled between them, so that a
    // local server of the test answers the child meanwhile.
    QElapsedTimer waited;
    waited.start();
    // A complete line that is already buffered is still read after the child has ended; without
    // one, the wait stops at the child's exit or after 20 seconds.
    while (!process_.canReadLine()) {
        if (process_.state() == QProcess::NotRunning || waited.elapsed() > 20'000)
            return nlohmann::json{{"no answer to", line}};
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        process_.waitForReadyRead(5);
    }
    const std::string answer = process_.readLine().trimmed().toStdString();
    try {
        return nlohmann::json::parse(answer);
    } catch (const nlohmann::json::exception&) {
        return nlohmann::json{{"not json", answer}};
    }
}

std::filesystem::path AutomationProcess::builtExecutable(const std::string& name)
{
    return std::filesystem::path(ZARVISH_BINARY).parent_path() / name;
}
