// The message bodies: every body is a UTF-8 JSON object {"kind", "data"}.
// Parsing and dispatch on the UI thread; writing and receipt publishing on
// the pump thread.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/sql/transaction.h"
#include "base/file_path.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/json/string_escape.h"
#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/my_namecard.h"
#include "contact/wuzo_user_manager.h"
#include "msg/media/amr_wav.h"
#include "msg/media/download_queue.h"
#include "msg/media/media_file.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "platform/storage/file_name_mapping.h"

namespace {

// Below this a timestamp counts seconds, otherwise milliseconds.
constexpr int64_t kMillisecondTimestamps = 1000000000000LL;
// The times a peer may state, in milliseconds since 1970: from 1970 to the
// end of 9999, the last year a date line shows in four digits. Any other
// time is refused rather than clamped: a clamped one would still show a
// date the peer never meant, while a body without a time has a rule of its
// own (the time it arrived). Within this range every conversion of the
// time, to a date or to a distance between two rows, is defined.
constexpr int64_t kLatestPeerMilliseconds = 253402300799999LL;  // 9999-12-31 23:59:59.999 UTC
constexpr char kClientId[] = "3";

// The whole text as a non-negative decimal number, or false.
bool ParseDigits(const std::string& text, int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  *value = result;
  return true;
}

// An integer, or a text of decimal digits; 0 for anything else.
int64_t ReadNumber(const Value* value) {
  int64_t number = 0;
  std::string text;
  if (!value) return 0;
  if (value->GetAsInteger64(&number) && value->IsType(Value::TYPE_INTEGER)) return number;
  if (value->GetAsString(&text) && ParseDigits(text, &number)) return number;
  return 0;
}

int64_t ReadNumberAt(const DictionaryValue& dictionary, const char16_t* key) {
  Value* value = nullptr;
  return dictionary.GetByKey(key, &value) ? ReadNumber(value) : 0;
}

std::u16string Join(const std::vector<std::u16string>& pieces) {
  std::u16string joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i) joined += u',';
    joined += pieces[i];
  }
  return joined;
}

// `milliseconds` since 1970 as a Time's internal value; false, with `*time`
// untouched, outside the times a peer may state.
bool PeerTime(int64_t milliseconds, int64_t* time) {
  if (milliseconds < 0 || milliseconds > kLatestPeerMilliseconds) return false;
  *time = base::Time::FromDoubleT(milliseconds * 0.001).ToInternalValue();
  return true;
}

// The send time a message object states as a Time's internal value: an
// integer "timestamp" in seconds (below 10^12) or milliseconds. False when
// it states none or one a peer may not state.
bool StatedSendTime(const DictionaryValue& data, int64_t* time) {
  Value* timestamp = nullptr;
  int64_t sent_at = 0;
  if (!data.GetByKey(u"timestamp", &timestamp) || !timestamp->GetAsInteger64(&sent_at))
    return false;
  if (sent_at >= 0 && sent_at < kMillisecondTimestamps) sent_at *= 1000;
  return PeerTime(sent_at, time);
}

int64_t NowMilliseconds() {
  return static_cast<int64_t>(base::Time::Now().ToDoubleT() * 1000.0);
}

// The leading word of a routing key as a uid; 0 when it is not one.
int64_t KeySender(const std::string& routing_key) {
  int64_t uid = 0;
  return ParseDigits(routing_key.substr(0, routing_key.find('.')), &uid) ? uid : 0;
}

std::unique_ptr<DictionaryValue> ReadEnvelope(const std::string& body, std::string* kind) {
  std::unique_ptr<Value> root(JSONReader::Read(body, false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY)) return nullptr;
  std::unique_ptr<DictionaryValue> envelope(static_cast<DictionaryValue*>(root.release()));
  if (!envelope->GetString(u"kind", kind)) kind->clear();
  return envelope;
}

bool IsChatKind(const std::string& kind) { return kind == "sms" || kind == "group_sms"; }

std::string Write(const Value& value) {
  std::string json;
  JSONWriter::Write(&value, false, &json);
  return json;
}

}  // namespace

namespace {

// The user an object of "sender" or "receiver" names.
WuzoUser BodyUser(const DictionaryValue& person, int64_t uid) {
  WuzoUser user;
  user.uid = uid;
  person.GetWideString(u"name", &user.realname);
  person.GetWideString(u"avatar", &user.avatar_url);
  return user;
}

// What the user cache is to do with a user as a body names it.
struct UserRefresh {
  // Save `kept` (without an image: the stored one stays).
  bool save = false;
  // Fetch the avatar at kept.avatar_url.
  bool fetch = false;
  WuzoUser kept;
};

// The refresh of `named`, looked up in the cache with `lookup` (GetUser or
// GetStoredUser); see MsgPump::RefreshUsers for `named_by_owner`.
UserRefresh PlanRefresh(const WuzoUser& named, bool named_by_owner,
                        bool (WuzoUserManager::*lookup)(int64_t, WuzoUser*)) {
  UserRefresh plan;
  WuzoUser cached;
  WuzoUserManager users;
  if (!(users.*lookup)(named.uid, &cached)) {
    plan.kept = named;
    plan.save = true;
    plan.fetch = !named.avatar_url.empty();
    return plan;
  }
  const bool has_image = !cached.avatar.isNull() && !cached.avatar.empty();
  if (named_by_owner) {
    // What the owner's cache knew when the message went, perhaps less than
    // this one learned since (the receiver's answer came first).
    plan.kept = cached;
    plan.kept.avatar.reset();
    if (plan.kept.realname.empty()) plan.kept.realname = named.realname;
    const bool new_url = cached.avatar_url.empty() && !named.avatar_url.empty();
    if (new_url) plan.kept.avatar_url = named.avatar_url;
    plan.save = new_url || plan.kept.realname != cached.realname;
    plan.fetch = !plan.kept.avatar_url.empty() && (new_url || !has_image);
    return plan;
  }
  if (cached.avatar_url == named.avatar_url && has_image) {
    // The picture is here already; a name the peer now gives itself is
    // still news (a body that names nobody says nothing of the name).
    if (named.realname.empty() || named.realname == cached.realname) return plan;
    plan.kept = cached;
    plan.kept.avatar.reset();
    plan.kept.realname = named.realname;
    plan.save = true;
    return plan;
  }
  plan.kept = named;
  // A body that names nobody says nothing of the name: the known one stays.
  if (plan.kept.realname.empty()) plan.kept.realname = cached.realname;
  // A save that would write the row as it is costs a commit per message.
  plan.save = cached.realname != named.realname || cached.avatar_url != named.avatar_url;
  plan.fetch = !named.avatar_url.empty();
  return plan;
}

}  // namespace

void MsgPump::RefreshUsers(const std::vector<WuzoUser>& users, bool named_by_owner) {
  for (const WuzoUser& user : users) {
    UserRefresh plan = PlanRefresh(user, named_by_owner, &WuzoUserManager::GetUser);
    if (plan.save) WuzoUserManager().SaveUser(plan.kept);
    if (plan.fetch)
      DownloadQueue::GetInstance()->QueueDownload(plan.kept.avatar_url, DownloadQueue::kAvatar);
  }
}

bool MsgPump::ParseMessage(const DictionaryValue& data, ChatMessage* message,
                           std::vector<WuzoUser>* users) {
  const int64_t owner = LoginService::GetInstance()->user_id();
  if (!data.GetWideString(u"id", &message->id)) return false;

  DictionaryValue* sender = nullptr;
  if (!data.GetDictionary(u"sender", &sender)) return false;
  message->sender_id = ReadNumberAt(*sender, u"id");
  sender->GetWideString(u"name", &message->name);
  const bool own = message->sender_id == owner;
  if (!own) {
    message->conversation_id = UTF8ToWide(Int64ToString(message->sender_id));
    if (users) users->push_back(BodyUser(*sender, message->sender_id));
  }

  ListValue* receivers = nullptr;
  if (!data.GetList(u"receiver", &receivers)) return false;
  std::vector<std::u16string> ids, names;
  for (size_t i = 0; i < receivers->GetSize(); ++i) {
    DictionaryValue* receiver = nullptr;
    if (!receivers->GetDictionary(i, &receiver)) return false;
    std::u16string name;
    receiver->GetWideString(u"name", &name);
    const int64_t uid = ReadNumberAt(*receiver, u"id");
    ids.push_back(UTF8ToWide(Int64ToString(uid)));
    names.push_back(name);
    if (own && users) users->push_back(BodyUser(*receiver, uid));
  }
  if (own) {
    if (ids.empty()) return false;
    message->conversation_id = Join(ids);
    message->receiver_names = Join(names);
  }

  DictionaryValue* content = nullptr;
  if (!data.GetDictionary(u"content", &content)) return false;
  DictionaryValue* media = nullptr;
  if (content->GetDictionary(u"picture", &media)) {
    message->file_type = CHAT_FILE_PICTURE;
  } else if (content->GetDictionary(u"audio", &media)) {
    message->file_type = CHAT_FILE_VOICE;
  } else if (content->GetDictionary(u"sender_card", &media)) {
    message->file_type = CHAT_FILE_NAMECARD;
    media = nullptr;
  } else if (content->GetWideString(u"text", &message->content)) {
    message->file_type = CHAT_FILE_TEXT;
  } else {
    return false;
  }
  if (media) {
    media->GetWideString(u"url", &message->url);
    message->file_path = CacheFilePathForUrl(message->url);
  }

  const int64_t now = base::Time::Now().ToInternalValue();
  if (StatedSendTime(data, &message->time_send)) message->time_receive = now;
  if (message->time_send == 0) message->time_send = message->time_receive = now;

  Value* client = nullptr;
  if (data.GetByKey(u"client_id", &client))
    message->client_id = static_cast<int32_t>(ReadNumber(client));

  message->state = CHAT_STATE_RECEIVED;
  DictionaryValue* status = nullptr;
  if (data.GetDictionary(u"status", &status)) {
    if (ReadNumberAt(*status, u"msg_read") == 1)
      message->state = CHAT_STATE_READ;
    else if (ReadNumberAt(*status, u"sms_send") == 1)
      message->state = CHAT_STATE_SENT;
  }
  return true;
}

bool MsgPump::ParseMessageAndDownload(const DictionaryValue& data, ChatMessage* message) {
  std::vector<WuzoUser> users;
  if (!ParseMessage(data, message, &users)) return false;
  const bool own = message->sender_id == LoginService::GetInstance()->user_id();
  // Not on the UI thread: only the user cache's own rows are looked at.
  for (const WuzoUser& user : users) {
    UserRefresh plan = PlanRefresh(user, own, &WuzoUserManager::GetStoredUser);
    if (plan.fetch) FetchAvatar(plan.kept.avatar_url, &plan.kept.avatar);
    if (plan.save || plan.fetch) WuzoUserManager().SaveUser(plan.kept);
  }
  int64_t stated = 0;
  if (!StatedSendTime(data, &stated)) message->time_send = message->time_receive = 0;
  if (message->file_type == CHAT_FILE_PICTURE || message->file_type == CHAT_FILE_VOICE)
    FetchMediaFile(message->url, message->file_type);
  return true;
}

void MsgPump::QueueMediaDownload(const ChatMessage& message) {
  if (message.file_path.empty()) return;
  std::u16string local = message.file_path;
  if (message.file_type == CHAT_FILE_VOICE)
    local += u".wav";
  else if (message.file_type != CHAT_FILE_PICTURE)
    return;
  std::string native;
  if (platform::NativePath(local.c_str(), &native) && access(native.c_str(), F_OK) == 0) return;
  DownloadQueue::GetInstance()->QueueDownload(message.url, message.file_type);
}

bool MsgPump::ParseReceipt(const DictionaryValue& data, RogerReceipt* receipt) {
  receipt->sender_id = ReadNumberAt(data, u"sender");
  receipt->receiver_id = ReadNumberAt(data, u"receiver");
  receipt->peer = UTF8ToWide(Int64ToString(receipt->sender_id));
  // Written as an integer, read as one or as digits: two clients of ours
  // must understand each other.
  Value* timestamp = nullptr;
  if (data.GetByKey(u"timestamp", &timestamp)) PeerTime(ReadNumber(timestamp), &receipt->timestamp);
  DictionaryValue* status = nullptr;
  if (!data.GetDictionary(u"status", &status)) return false;
  Value* read = nullptr;
  if (status->GetByKey(u"msg_read", &read) &&
      (read->IsType(Value::TYPE_LIST) || read->IsType(Value::TYPE_DICTIONARY))) {
    receipt->state = CHAT_STATE_READ;
    return true;
  }
  DictionaryValue* received = nullptr;
  if (status->GetDictionary(u"msg_receive", &received)) {
    receipt->state = CHAT_STATE_RECEIVED;
    received->GetWideString(u"id", &receipt->message_id);
    return true;
  }
  return false;
}

void MsgPump::ExtractMessageId(const std::string& body, std::u16string* id) {
  std::string kind;
  std::unique_ptr<DictionaryValue> envelope = ReadEnvelope(body, &kind);
  DictionaryValue* data = nullptr;
  if (envelope && IsChatKind(kind) && envelope->GetDictionary(u"data", &data))
    data->GetWideString(u"id", id);
}

namespace {

// What one delivery of a batch tells the observers once the batch's
// transaction committed.
struct Notice {
  enum Kind { kNothing, kMessage, kReceipt, kAboutMe };
  Kind kind = kNothing;
  ChatMessage message;
  RogerReceipt receipt;
  int32_t count = 0;
};

// The users a batch's messages introduce, each looked at once: those of
// peers' messages and those of the owner's (see MsgPump::RefreshUsers).
struct BatchUsers {
  std::vector<WuzoUser> named_by_peers;
  std::vector<WuzoUser> named_by_owner;
};

// Adds the users a message introduces to the batch's. A peer's later word
// on itself replaces its earlier one, as the batch ends saying it (a name
// changed and changed back is the first one again). The owner's messages
// only fill in, so each different word of theirs is kept, in order.
void CollectUsers(std::vector<WuzoUser>* users, bool named_by_owner,
                  std::vector<WuzoUser>* batch_users) {
  for (WuzoUser& user : *users) {
    auto earlier = std::find_if(
        batch_users->begin(), batch_users->end(), [&](const WuzoUser& other) {
          return other.uid == user.uid &&
                 (!named_by_owner ||
                  (other.realname == user.realname && other.avatar_url == user.avatar_url));
        });
    if (earlier == batch_users->end())
      batch_users->push_back(std::move(user));
    else if (!named_by_owner) {
      // A later word that names nobody keeps the name an earlier one gave.
      if (user.realname.empty()) user.realname = std::move(earlier->realname);
      *earlier = std::move(user);
    }
  }
}

// The first step of a batch: what `delivery` brings, into `notice`. A body
// that is no message, receipt or notice, is not from its publisher, or that
// the store would refuse whenever it came, is dropped (`dropped`); whatever
// is dropped is acknowledged (`done`), as it would only come back the same.
void ReadDelivery(MsgPumpDelivery* delivery, int64_t owner, Notice* notice,
                  BatchUsers* batch_users) {
  delivery->done = true;
  delivery->dropped = true;
  // Only the broker knows who published: it lets each user publish only
  // under keys that start with that user's uid.
  const int64_t key_sender = KeySender(delivery->routing_key);
  std::string kind;
  std::unique_ptr<DictionaryValue> envelope = ReadEnvelope(delivery->body, &kind);
  if (!envelope) return;
  if (IsChatKind(kind)) {
    DictionaryValue* data = nullptr;
    if (!envelope->GetDictionary(u"data", &data)) return;
    std::vector<WuzoUser> users;
    if (!MsgPump::ParseMessage(*data, &notice->message, &users)) return;
    if (notice->message.sender_id != key_sender) {
      LOG(WARNING) << "dropped a message from " << notice->message.sender_id
                   << " published by " << key_sender;
      return;
    }
    if (!MsgManager::IsStorable(notice->message)) {
      LOG(WARNING) << "dropped a message without a conversation from " << key_sender;
      return;
    }
    const bool by_owner = notice->message.sender_id == owner;
    CollectUsers(&users, by_owner,
                 by_owner ? &batch_users->named_by_owner : &batch_users->named_by_peers);
    MsgPump::QueueMediaDownload(notice->message);
    notice->kind = Notice::kMessage;
  } else if (kind == "roger") {
    DictionaryValue* data = nullptr;
    if (!envelope->GetDictionary(u"data", &data)) return;
    if (!MsgPump::ParseReceipt(*data, &notice->receipt)) return;
    if (notice->receipt.sender_id != key_sender) {
      LOG(WARNING) << "dropped a receipt from " << notice->receipt.sender_id
                   << " published by " << key_sender;
      return;
    }
    // The owner's own receipts come back through its own binding.
    if (notice->receipt.sender_id != owner) notice->kind = Notice::kReceipt;
  } else if (kind == "aboutme") {
    Value* data = nullptr;
    if (!envelope->GetByKey(u"data", &data)) return;
    int64_t count = 0;
    if (!data->IsType(Value::TYPE_INTEGER) || !data->GetAsInteger64(&count)) count = 0;
    notice->count = static_cast<int32_t>(count);
    notice->kind = Notice::kAboutMe;
  }
  delivery->dropped = false;
}

bool WritesToStore(const Notice& notice) {
  return notice.kind == Notice::kMessage ||
         (notice.kind == Notice::kReceipt && notice.receipt.state == CHAT_STATE_READ);
}

// The second step: the batch's messages and read receipts, in the order the
// broker sent them, in one transaction of `store`'s own. False when the
// database failed any of it (then nothing of it was written).
bool StoreBatch(MsgManager* store, std::vector<Notice>* notices) {
  if (std::none_of(notices->begin(), notices->end(), WritesToStore)) return true;
  sql::Transaction transaction(store->database());
  if (!store->BeginOwnTransaction(&transaction)) return false;
  for (Notice& notice : *notices) {
    bool written = true;
    if (notice.kind == Notice::kMessage)
      written = store->AddMessage(notice.message);
    else if (WritesToStore(notice))
      written = store->MarkConversationRead(notice.receipt);
    if (!written) return false;
  }
  return transaction.Commit();
}

}  // namespace

bool MsgPump::DispatchDelivery(MsgPumpDelivery* delivery) {
  std::vector<MsgPumpDelivery> batch(1, *delivery);
  DispatchDeliveries(&batch);
  *delivery = batch.front();
  return delivery->done && !delivery->dropped;
}

void MsgPump::DispatchDeliveries(std::vector<MsgPumpDelivery>* batch) {
  const int64_t owner = LoginService::GetInstance()->user_id();
  std::vector<Notice> notices(batch->size());
  BatchUsers batch_users;
  for (size_t i = 0; i < batch->size(); ++i) {
    AtStep(STEP_DELIVERY_ARRIVED);
    ReadDelivery(&(*batch)[i], owner, &notices[i], &batch_users);
  }
  // The peers' word on themselves first: the owner's only fills in.
  RefreshUsers(batch_users.named_by_peers, false);
  RefreshUsers(batch_users.named_by_owner, true);
  const bool stored = StoreBatch(store_.get(), &notices);

  // The last step: the observers hear of what is stored, and each delivery
  // says whether it may be acknowledged and which receipt it owes.
  for (size_t i = 0; i < batch->size(); ++i) {
    MsgPumpDelivery& delivery = (*batch)[i];
    Notice& notice = notices[i];
    if (notice.kind == Notice::kAboutMe) {
      NotifyOnAboutMe(notice.count);
      continue;
    }
    if (notice.kind == Notice::kNothing) continue;
    if (!stored) {
      // Not acknowledged: it comes again.
      delivery.done = false;
      AtStep(STEP_DELIVERY_REFUSED);
      continue;
    }
    if (notice.kind == Notice::kReceipt) {
      FOR_EACH_OBSERVER(MsgPumpObserver, observers_, OnReceipt(notice.receipt));
      continue;
    }
    ChatMessage& message = notice.message;
    // A redelivery may follow a receipt that never went out.
    if (MsgManager::OwesReceipt(message) && (message.is_new || delivery.redelivered)) {
      delivery.receipt_peer = message.sender_id;
      delivery.receipt_id = message.id;
    }
    AtStep(STEP_DELIVERY_STORED);
    // The echo of a message the broker refused: the observers were told it
    // failed, and it stays so.
    if (message.state == CHAT_STATE_REFUSED) continue;
    FOR_EACH_OBSERVER(MsgPumpObserver, observers_, OnMessage(message));
  }
}

std::string MsgPump::BuildMessageBody(const ChatMessage& message) {
  LoginService* login = LoginService::GetInstance();
  ContactWithData card;
  if (!contact::MyNamecard().GetCard(&card, false)) return std::string();
  std::vector<int64_t> uids;
  MsgManager::SplitConversationId(message.conversation_id, &uids);
  if (uids.empty()) return std::string();

  auto* data = new DictionaryValue;
  data->SetWideString(u"id", message.id);
  data->SetInteger64(u"sender.id", login->user_id());
  data->SetWideString(u"sender.name", login->GetRealName());
  data->SetWideString(u"sender.avatar", card.avatar_url_);
  auto* receivers = new ListValue;
  for (int64_t uid : uids) {
    // Names and avatars of receivers are the user cache's rows (this is the
    // pump thread); a user without one goes with both empty.
    WuzoUser user;
    WuzoUserManager().GetStoredUser(uid, &user);
    auto* receiver = new DictionaryValue;
    receiver->SetInteger64(u"id", uid);
    receiver->SetWideString(u"name", user.realname);
    receiver->SetWideString(u"avatar", user.avatar_url);
    receivers->Append(receiver);
  }
  data->Set(u"receiver", receivers);
  data->SetString(u"client_id", kClientId);
  auto* content = new DictionaryValue;
  if (!message.content.empty()) content->SetWideString(u"text", message.content);
  if (!message.url.empty()) {
    if (message.file_type == CHAT_FILE_PICTURE) {
      content->SetWideString(u"picture.url", message.url);
    } else if (message.file_type == CHAT_FILE_VOICE) {
      content->SetWideString(u"audio.url", message.url);
      std::string wav;
      int32_t duration = 0;
      if (platform::NativePath((message.file_path + u".wav").c_str(), &wav))
        duration = GetWavDurationMs(wav);
      content->SetString(u"audio.duration", std::to_string(duration));
    }
  }
  if (message.file_type == CHAT_FILE_NAMECARD)
    content->SetString(u"sender_card.id", Int64ToString(login->user_id()));
  data->Set(u"content", content);

  DictionaryValue envelope;
  envelope.SetString(u"kind", uids.size() == 1 ? "sms" : "group_sms");
  envelope.Set(u"data", data);
  return Write(envelope);
}

std::string MsgPump::BuildReceiptBody(int64_t peer_id, const std::u16string& message_id) {
  // One goes out for every message received: written straight out, as the
  // JSON writer writes the same object (keys in order, no spaces).
  std::string body = "{\"data\":{\"client_id\":\"";
  body += kClientId;
  body += "\",\"receiver\":";
  body += Int64ToString(peer_id);
  body += ",\"sender\":";
  body += Int64ToString(LoginService::GetInstance()->user_id());
  if (message_id.empty()) {
    body += ",\"status\":{\"msg_read\":{}}";
  } else {
    body += ",\"status\":{\"msg_receive\":{\"id\":";
    QuoteJsonUTF8String(WideToUTF8(message_id), true, &body);
    body += "}}";
  }
  body += ",\"timestamp\":";
  body += Int64ToString(NowMilliseconds());
  body += "},\"kind\":\"roger\"}";
  return body;
}

namespace {

// Receipts go under "<own uid>.<peer uid>": the peer's binding matches it,
// and the broker admits it, since it starts with the publisher's own uid.
std::string ReceiptKey(int64_t peer_id) {
  return Int64ToString(LoginService::GetInstance()->user_id()) + "." + Int64ToString(peer_id);
}

}  // namespace

bool MsgPump::PublishReceiveReceipt(int64_t peer_id, const std::u16string& message_id) {
  if (peer_id == 0 || message_id.empty()) return false;
  return MqPublish(ReceiptKey(peer_id), BuildReceiptBody(peer_id, message_id));
}

bool MsgPump::PublishReadReceipt(int64_t peer_id) {
  if (peer_id == 0) return false;
  return MqPublish(ReceiptKey(peer_id), BuildReceiptBody(peer_id, std::u16string()));
}
