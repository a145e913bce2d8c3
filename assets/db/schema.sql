-- The problem database as first shipped (version 1). Plain tables that the sqlite3 tool can
-- open and change. Later versions add to it through the migration steps of store/migration.cpp,
-- which tools/mkdb also runs, so the database ships current.
PRAGMA user_version = 1;

-- The learner's profile: exactly one row.
CREATE TABLE Table1 (
    Name  TEXT,
    Agent TEXT
);

-- One row per arithmetic problem. Operands and answer are text, compared as text.
CREATE TABLE Table2 (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    type     TEXT,
    num1     TEXT,
    num2     TEXT,
    answer   TEXT,
    correct  TEXT,
    snoop    TEXT,
    elephant TEXT,
    week     TEXT,
    problems TEXT,
    Cap      INTEGER DEFAULT 0,
    words    TEXT
);
-- Plain indexes: libraries and missed problems are looked up without a full scan.
CREATE INDEX Table2_week ON Table2 (week);
CREATE INDEX Table2_snoop ON Table2 (snoop);

-- One row per library (chapter), in the order they were created.
CREATE TABLE Table3 (
    Chapter TEXT
);
