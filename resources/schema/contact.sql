-- contact.db: the owner's contacts, their items and their avatars.

CREATE TABLE contact (
  -- The new id is read back as the last insert row id; AUTOINCREMENT keeps a
  -- deleted contact's id from being given to another one.
  contact_id INTEGER PRIMARY KEY AUTOINCREMENT,
  phone_cid INTEGER,
  uid INTEGER,
  server_cid INTEGER,
  avatar INTEGER,
  first_name TEXT,
  middle_name TEXT,
  last_name TEXT,
  name_phonetic TEXT,
  name_abbr TEXT,
  organization TEXT,
  department TEXT,
  job_title TEXT,
  note TEXT,
  birthday INTEGER,
  starred INTEGER,
  nick_name TEXT,
  ringtone TEXT,
  name_sort TEXT,
  server_mdate INTEGER,
  create_date INTEGER,
  modify_date INTEGER,
  phone_crc INTEGER,
  create_state INTEGER,
  update_state INTEGER,
  delete_state INTEGER,
  gender INTEGER,
  animal_sign TEXT,
  zodiac TEXT,
  residence TEXT,
  user_link INTEGER,
  in_my_contact INTEGER,
  lunar_bday TEXT,
  is_hide_year INTEGER,
  is_lunar INTEGER,
  user_status INTEGER,
  completed INTEGER,
  send_card_count INTEGER,
  -- No insert sets it, and visit_count + 1 on NULL would stay NULL.
  visit_count INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE data (
  contact_id INTEGER,
  property INTEGER,
  identifier INTEGER,
  poom_related INTEGER,
  label TEXT,
  value TEXT
);

CREATE TABLE image (
  image_id INTEGER PRIMARY KEY AUTOINCREMENT,
  url TEXT,
  last_update INTEGER,
  image BLOB,
  original_image BLOB,
  create_state INTEGER,
  update_state INTEGER,
  delete_state INTEGER
);

CREATE INDEX data_contact_id ON data (contact_id);
CREATE INDEX contact_server_cid ON contact (server_cid);
CREATE INDEX contact_phone_cid ON contact (phone_cid);
CREATE INDEX contact_delete_state_name ON contact (delete_state, name_phonetic);
