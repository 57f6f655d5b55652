// Runs the wuzo_fake_service program the way an end-to-end run does.
#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gtest/gtest.h"

// Lets posix_spawn hand the test's own environment to the program.
extern char** environ;

namespace {

// The libcurl write callback. Returning anything other than size * count makes libcurl abort the
// transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Returns the HTTP status, or 0 when the transfer itself fails. The body is posted without a
// signature, with the user agent, gzip acceptance and content type the fake checks for.
// CURLOPT_POSTFIELDS does not copy |body|, so it must live until curl_easy_perform returns.
long PostLogin(const std::string& url, const std::string& body,
               std::string* reply) {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "User-Agent: wuzo 1.0");
  headers = curl_slist_append(headers, "Accept-Encoding: gzip");
  headers = curl_slist_append(headers, "Content-Type: text");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return status;
}

// Removes only the two files the test writes; rmdir fails if anything else was left inside the
// directory.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the XXXXXX in place, so |pattern| then holds the created path.
    char pattern[] = "/tmp/wuzo_fake_service_XXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "";
  }
  ~TempDir() {
    if (!path_.empty()) {
      for (const char* name : {"/seed.json", "/requests.log"}) {
        unlink((path_ + name).c_str());
      }
      rmdir(path_.c_str());
    }
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(FakeServiceProgramTest, ServesTheSeedAndLogsRequestsUntilTerminated) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string seed = dir.path() + "/seed.json";
  const std::string log = dir.path() + "/requests.log";
  // The temporary stream is flushed and closed at the end of this statement, before the program is
  // started and reads the seed.
  std::ofstream(seed) << R"({"accounts": [{"mobile": "13700000000",
      "password": "pw-1", "uid": 5, "oauth_token": "t", "oauth_token_secret": "s"}]})";

  // The child's standard output goes to the pipe's write end. The parent closes its own copy of
  // that end, so the read below sees end of file if the program exits without printing.
  int out[2];
  ASSERT_EQ(0, pipe(out));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // Any non-empty consumer pair satisfies the program; only the unsigned login is posted, so the
  // pair is never used to verify anything.
  std::vector<std::string> args = {
      WUZO_FAKE_SERVICE_PROGRAM,
      "--consumer-key=0000000000000000000000000000000000000000a",
      "--consumer-secret=0000000000000000000000000000000b",
      "--rest-prefix=/api/", "--seed=" + seed, "--requests-log=" + log};
  std::vector<char*> argv;
  // posix_spawn needs writable char pointers; |args| outlives the call.
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ASSERT_EQ(0, spawned);

  // The ready line comes once both listeners accept.
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  nlohmann::json ready = nlohmann::json::parse(line, nullptr, false);
  ASSERT_TRUE(ready.is_object()) << line;
  const std::string server_url = ready["server_url"];
  // The server URL ends with the rest prefix given on the command line.
  EXPECT_EQ("/api/", server_url.substr(server_url.size() - 5));
  EXPECT_GT(ready["gateway_port"].get<int>(), 0);

  const std::string body =
      R"({"zone_code":"86","mobile":"13700000000","password":"pw-1","client_id":3,)"
      R"("device_id":"d"})";
  std::string reply;
  EXPECT_EQ(200, PostLogin(server_url + "user/login.json", body, &reply));
  EXPECT_EQ("t", nlohmann::json::parse(reply)["oauth_token"]);

  // SIGTERM is one of the stop signals, so the program must exit normally with status 0.
  ASSERT_EQ(0, kill(pid, SIGTERM));
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));

  // Read only after the program has exited, so every logged line has been flushed.
  std::ifstream logged(log);
  std::string entry;
  ASSERT_TRUE(std::getline(logged, entry));
  nlohmann::json request = nlohmann::json::parse(entry);
  EXPECT_EQ("user/login.json", request["path"]);
  EXPECT_EQ(nlohmann::json::array(), request["problems"]);
  // The password does not reach the log.
  EXPECT_EQ(std::string::npos, entry.find("pw-1")) << entry;
}

// "--port=0" is valid, so the refusal can only come from the missing consumer pair. system()
// returns a wait status, hence the WIFEXITED check.
TEST(FakeServiceProgramTest, RefusesToStartWithoutAConsumerPair) {
  std::string command = std::string(WUZO_FAKE_SERVICE_PROGRAM) + " --port=0 2>/dev/null";
  int status = system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(2, WEXITSTATUS(status));
}

}  // namespace
