/*
 * Resolves disc names to folders under one root and reads manifests from there, so the environment
 * override moves both together.
 */
#include "tests/support/TestDiscs.h"

#include <cstdlib>

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quarn::test {

std::string DiscRoot()
{
    // An empty variable counts as unset and leaves the built-in folder in force.
    if (const char* root = std::getenv("QUARN_TEST_DISCS"); root && *root) {
        return root;
    }
    return QUARN_TEST_DISCS_DIR;
}

std::string DiscPath(const std::string& name)
{
    return DiscRoot() + "/" + name;
}

QJsonObject DiscManifest(const std::string& name)
{
    QFile file(QString::fromStdString(DiscPath(name) + "/manifest.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        // Not fatal: the test goes on with the empty object returned below.
        ADD_FAILURE() << "no manifest for disc " << name << " in " << DiscRoot()
                      << " (run the author_*_discs tests first)";
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace quarn::test
