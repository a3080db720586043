#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace qorv::test {

struct ToolResult {
    int exitCode = -1; // -1 when the program could not be started or crashed
    std::string output; // standard output and standard error together
};

// Runs one of the built programs (build/bin/<name>) to its end.
inline ToolResult RunTool(const std::string& name, const std::vector<std::string>& arguments)
{
    QStringList args;
    for (const std::string& argument : arguments)
        args << QString::fromStdString(argument);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(std::string(QORV_BIN_DIR) + "/" + name), args);
    ToolResult result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.output = process.readAll().toStdString();
    return result;
}

} // namespace qorv::test
