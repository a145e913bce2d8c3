#pragma once

#include <QString>

namespace nivra {

class Database;

// The schema version this program reads and writes (PRAGMA user_version). Version 1 is the
// three tables as first shipped; version 2 adds the Attempts history beside them.
constexpr int kSchemaVersion = 2;

// The file's schema version; -1 when it cannot be read.
int schemaVersion(Database &db);

// Brings an older database up to kSchemaVersion, each step with its version number in one
// transaction, the existing tables untouched. A database newer than this program is refused
// before anything is written. A read-only file is left at its version: nothing can be
// recorded in it anyway (writable false, or SQLite opened it for reading). False and *error
// on refusal or failure.
bool migrateSchema(Database &db, bool writable, QString *error);

} // namespace nivra
