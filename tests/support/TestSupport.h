#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <ostream>

// Readable gtest output for Qt values.
void PrintTo(const QString& value, std::ostream* out);
void PrintTo(const QByteArray& value, std::ostream* out);
void PrintTo(const QVariant& value, std::ostream* out);

namespace TestSupport {

// tests/data/<relativePath> of the source tree.
QString dataPath(const QString& relativePath);
// The shared fixture folder beside the project, or an empty string when it is not there.
QString sharedFixturesPath(const QString& relativePath);
// Loads the bundled DejaVu fonts once, so that measured figures do not depend on the machine.
// Answers the family name of DejaVu Sans Mono.
QString loadTestFonts();
// The per-process temporary config folder the test main set up ($XDG_CONFIG_HOME).
QString configFolder();

} // namespace TestSupport
