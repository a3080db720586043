#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace qorv::test {

struct ToolResult {
    int exitCode = -1; // -1 when the program could not be started or crashed
    std::string output; // standard output and standard error together
};

struct ToolStreams {
    int exitCode = -1; // -1 when the program could not be started or crashed
    std::string out;   // standard output
    std::string err;   // standard error
};

namespace detail {

inline bool RunToEnd(QProcess& process, const std::string& name, const std::vector<std::string>& arguments,
                     const std::string& input)
{
    QStringList args;
    for (const std::string& argument : arguments)
        args << QString::fromStdString(argument);
    // A name with a slash is a program of its own (bash, a script), else one of build/bin.
    const std::string program = name.find('/') == std::string::npos ? std::string(QORV_BIN_DIR) + "/" + name : name;
    process.start(QString::fromStdString(program), args);
    if (!process.waitForStarted())
        return false;
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
}

} // namespace detail

// Runs one of the built programs (build/bin/<name>) to its end, with no input.
inline ToolResult RunTool(const std::string& name, const std::vector<std::string>& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    ToolResult result;
    if (!detail::RunToEnd(process, name, arguments, {}))
        return result;
    result.exitCode = process.exitCode();
    result.output = process.readAll().toStdString();
    return result;
}

// The same with `input` on its standard input and its two outputs apart; in
// `environment` when given, else in the test's own.
inline ToolStreams RunToolStreams(const std::string& name, const std::vector<std::string>& arguments,
                                  const std::string& input = {},
                                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    ToolStreams result;
    if (!detail::RunToEnd(process, name, arguments, input))
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

} // namespace qorv::test
