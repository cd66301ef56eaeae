#pragma once

// The command-line converter run as a separate process, as a script runs it: with its own
// home folder (settings included), quietly, into an output folder.

#include <string>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "tests/support/TestDiscs.h"

namespace quarn::test {

struct ConverterRun {
    int exitCode = -1;   // -1: it did not exit normally
    std::string file;    // the file it named on its last line, "" when none exists
    std::string errors;  // standard error
};

// program --quiet --output out options... <disc's folder>, with home as HOME and its "config"
// as XDG_CONFIG_HOME.
inline ConverterRun RunConverter(const QString& program, const QString& home, const QString& out,
                                 const QStringList& options, const std::string& disc)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    p.setProcessEnvironment(environment);
    p.start(program, QStringList{"--quiet", "--output", out} + options + QStringList{QString::fromStdString(DiscPath(disc))});
    p.waitForFinished(300000);
    ConverterRun run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.errors = p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty() && QFile::exists(lines.last())) run.file = lines.last().toStdString();
    return run;
}

}  // namespace quarn::test
