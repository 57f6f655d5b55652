-- profile.db: the settings store. One row per key; every value is text.
CREATE TABLE profile (
  key TEXT PRIMARY KEY,  -- insert-or-replace identifies the row by its key
  value TEXT
);
