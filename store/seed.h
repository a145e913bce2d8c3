#pragma once

#include <QString>

namespace nivra {

// Writes a fresh problem database from the schema and the content description; the file
// appears whole or not at all.
bool writeFreshDatabase(const QString &path, const QString &schemaSql, const QString &content,
                        QString *error);

// The display text the editor composes: "6 x 6 = 36".
QString problemText(const QString &num1, const QString &sign, const QString &num2,
                    const QString &answer);

} // namespace nivra
