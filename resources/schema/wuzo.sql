-- wuzo.db: the main database: feed, chat, the owner's namecard, the user cache
-- and drafts. Every table the account switch clears must exist, or the
-- clearing script stops at the missing one.

CREATE TABLE tweet (id INTEGER PRIMARY KEY);
CREATE TABLE comment (id INTEGER PRIMARY KEY);
CREATE TABLE about (id INTEGER PRIMARY KEY);
CREATE TABLE chat_conversation (conversation_id TEXT);

-- Messages are addressed and paged by the implicit rowid, so the table keeps it.
CREATE TABLE chat_message (
  id TEXT,  -- chosen by its sender: unique only together with sender_id
  conversation_id TEXT,
  sender_id INTEGER,
  receiver_id INTEGER,
  time_send INTEGER,
  time_receive INTEGER,
  content TEXT,
  client_id INTEGER,
  state INTEGER,
  file_path TEXT,
  file_type INTEGER,
  sent INTEGER
);
CREATE INDEX chat_message_conv ON chat_message (conversation_id);
-- INSERT OR IGNORE leaves a known message untouched.
CREATE UNIQUE INDEX chat_message_sender_id ON chat_message (sender_id, id);

-- Pictures of feed items (not the contact avatars of contact.db).
CREATE TABLE image (
  image_id INTEGER PRIMARY KEY,
  url TEXT,
  server_id INTEGER,
  original_url TEXT,
  image BLOB,
  original_image BLOB
);

CREATE TABLE draft (
  draft_id INTEGER PRIMARY KEY,
  content TEXT,
  retweet_objid TEXT,
  retweet_typeid TEXT,
  group_id INTEGER,
  is_sync INTEGER
);

CREATE TABLE draft_image (
  image_id INTEGER PRIMARY KEY,
  draft_id INTEGER,
  server_id INTEGER,
  url TEXT,
  image BLOB
);

-- The owner's namecard: one row, written with REPLACE, so uid is the key.
CREATE TABLE mynamecard_contact (
  uid INTEGER PRIMARY KEY,
  avatar BLOB,
  avatar_url TEXT,
  first_name TEXT,
  middle_name TEXT,
  last_name TEXT,
  organization TEXT,
  department TEXT,
  note TEXT,
  birthday INTEGER,
  job_title TEXT,
  nick_name TEXT,
  modify_date INTEGER,
  signature TEXT,
  gender INTEGER,
  animal_sign TEXT,
  zodiac TEXT,
  lunar_bday TEXT,
  is_hide_year INTEGER,
  is_lunar INTEGER,
  completed INTEGER,
  send_card_count INTEGER,
  residence TEXT
);

CREATE TABLE mynamecard_data (
  property INTEGER,
  identifier INTEGER,
  label TEXT,
  value TEXT
);

-- Other users seen in messages: one row per uid.
CREATE TABLE user_info (
  uid INTEGER PRIMARY KEY,
  realname TEXT,
  avatar_url TEXT,
  avatar BLOB
);
CREATE INDEX user_info_avatar_url ON user_info (avatar_url);
