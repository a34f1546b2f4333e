// The development backend over real loopback HTTP, against a small content folder written here.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "platform/core/Log.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/FileDigest.h"

namespace fs = std::filesystem;
using devserver::DevServer;
using devserver::FaultRule;

namespace {

constexpr const char* kAbcMd5 = "900150983cd24fb0d6963f7d28e17f72";  // MD5 of "abc"

// The temporary stream is destroyed at the end of its statement, so the bytes are flushed and the
// file is closed before the caller sends a request for it. Binary mode keeps line ends and pattern
// bytes exactly as given.
void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so callers compare against expected
// content and do not rely on an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The seed is fixed and the C++ standard defines the output of mt19937, so each run gets the same
// bytes. A shorter pattern is a prefix of a longer one with this seed.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  std::mt19937 random(7);
  for (auto& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The steady clock is not moved by changes to the system time, so the lower and upper time limits
// in the tests stay meaningful.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each test gets a content folder and a server of its own, so fault rules, request records and
// file edits never reach another test. Get, Post and Media add the session token; Client() sends
// none, for tests that check access itself or choose their own headers.
class DevServerTest : public testing::Test {
 protected:
  // The files are written before Start, which refuses a missing content folder. The token comes
  // straight from the server object and not over HTTP, so Requests() is still empty when the test
  // body begins.
  void SetUp() override {
    // The random suffix keeps test processes running at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("devserver-test-" + std::to_string(std::random_device()()));
    // The ServerIP value here must not reach a client: the server puts its own address in its
    // place, and the other keys pass through unchanged.
    WriteFile(
        root / "remote-config.json",
        R"({"ServerIP": "set-by-server", "ShowroomID": "sr1", "CompanyID": "c1", "AndroidVersion": "3", "IOSVersion": "4"})");
    WriteFile(root / "media" / "abc", "abc");
    WriteFile(root / "media" / "carData", R"({"Car_Group_Data": []})");
    // Space, plus and ampersand each have a meaning of their own in a query string, so this name
    // is found only when its escapes are decoded correctly.
    WriteFile(root / "media" / "my photo+1&2.jpg", "JPEG");
    WriteFile(root / "media" / "showroom_manual_manifest", R"({"Showrooms": []})");
    WriteFile(root / "media" / "big", Pattern(3'000'000));
    WriteFile(root / "media" / "small", Pattern(4000));
    // This file lies one level above the media folder, exactly where a media name of
    // "../secret.txt" would lead if it were simply joined to the path.
    WriteFile(root / "secret.txt", "SECRET");
    // "env" exists both for Windows and in common with different text, so the body of an answer
    // tells which folder it came from. "abc" exists only in common.
    WriteFile(root / "bundles" / "common" / "env.glb", "COMMON-ENV");
    WriteFile(root / "bundles" / "Windows" / "env.glb", "WINDOWS-ENV");
    WriteFile(root / "bundles" / "common" / "abc.glb", "abc");
    WriteFile(root / "showrooms" / "sr1.json", R"({"Type": 1, "Envrionment": "env"})");
    WriteFile(root / "binder.json", R"({"assetBundles": {}})");
    WriteFile(root / "passcodes.json", R"({"codes": ["1234", "Vip7"]})");
    server = std::make_unique<DevServer>(devserver::Options{.contentDir = root, .mailDir = (root / "mail").string()});
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so the
    // folder is removed all the same.
    ASSERT_TRUE(server->Start());
    token = server->IssueToken();
  }
  // The server goes first so that it no longer uses the folder while it is being deleted. The
  // error_code overload keeps a failed removal from throwing out of the teardown.
  void TearDown() override {
    server.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Automatic URL encoding is off, so a path goes out as the test wrote it and escapes such as %2F
  // or %00 arrive as intended; callers must encode names themselves. The timeout limits each wait
  // for data, not the transfer as a whole.
  httplib::Client Client(double readTimeout = 5) const {
    httplib::Client client("127.0.0.1", server->Port());
    client.set_url_encode(false);
    client.set_read_timeout(std::chrono::duration<double>(readTimeout));
    return client;
  }
  httplib::Headers Auth() const { return {{"Authorization", "Bearer " + token}}; }

  // Headers is a multimap, so insert adds the token beside what the caller passed and replaces
  // nothing. A caller that passes its own Authorization would send two; tests that need another
  // token use Client() directly.
  httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
    for (auto& h : Auth()) headers.insert(h);
    return Client().Get(path, headers);
  }
  // The form goes out as given, so its values must already be percent-encoded.
  httplib::Result Post(const std::string& path, const std::string& form) {
    return Client().Post(path, Auth(), form, "application/x-www-form-urlencoded");
  }
  // The name must already be percent-encoded. The default checksum "0" can equal no MD5 text of 32
  // digits, so a file that exists is sent in full.
  httplib::Result Media(const std::string& name, const std::string& checksum = "0") {
    return Get("/api/cars/media?name=" + name + "&checksum=" + checksum);
  }

  fs::path root;
  std::unique_ptr<DevServer> server;
  std::string token;
};

TEST_F(DevServerTest, SessionTokenGuardsEveryApiCall) {
  auto client = Client();
  EXPECT_EQ(client.Get("/api/cars/cardata/bind-data")->status, 401);
  EXPECT_EQ(client.Get("/api/cars/cardata/bind-data", {{"Authorization", "Bearer not-issued"}})->status, 401);
  // This token was really issued; only the missing prefix makes the call fail. The answer is 401,
  // so the session check decides before the path does.
  EXPECT_EQ(client.Get("/api/unknown", {{"Authorization", token}})->status, 401);  // no "Bearer " prefix

  // The session request carries the device headers and, on later starts, the previous token.
  auto first = client.Get("/api/session/cookie", {{"device-platform", "pc"}, {"device-developer", "1"}});
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200);
  const std::string header = first->get_header_value("Authorization");
  // "Bearer " is 7 characters long, so more than 7 means that a token follows it.
  ASSERT_GT(header.size(), 7u);
  ASSERT_EQ(header.substr(0, 7), "Bearer ");
  // The header value from the session answer can be sent back unchanged, and the lower-case header
  // name works because HTTP header names ignore case.
  EXPECT_EQ(client.Get("/api/cars/cardata/bind-data", {{"authorization", header}})->status, 200);

  auto again = client.Get("/api/session/cookie", {{"Authorization", header}});
  ASSERT_EQ(again->status, 200);
  EXPECT_NE(again->get_header_value("Authorization"), header);  // always a fresh token
  // A token from an earlier run of the server is unknown but still gets a new session.
  EXPECT_EQ(client.Get("/api/session/cookie", {{"Authorization", "Bearer stale"}})->status, 200);

  auto records = server->Requests();
  // Three refused calls, the first session, the call made with it, the second session and the
  // stale one make 7. Refused requests are recorded too, which puts the first session request at
  // index 3.
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[0].status, 401);
  EXPECT_EQ(records[3].path, "/api/session/cookie");
  EXPECT_EQ(records[3].headers.find("device-platform")->second, "pc");
}

// Only ServerIP differs from the file on disk: the server replaces it with its own base URL, which
// ends in a slash. Clients can therefore append paths without a leading one.
TEST_F(DevServerTest, RemoteConfigPointsClientsAtThisServer) {
  auto res = Client().Get("/remote-config");  // the configuration service needs no session
  ASSERT_EQ(res->status, 200);
  auto doc = nlohmann::json::parse(res->body);
  EXPECT_EQ(doc["ServerIP"], server->BaseUrl());
  EXPECT_EQ(doc["ShowroomID"], "sr1");
  EXPECT_EQ(doc["CompanyID"], "c1");
  EXPECT_EQ(doc["AndroidVersion"], "3");
  EXPECT_EQ(doc["IOSVersion"], "4");
  EXPECT_EQ(server->BaseUrl(), "http://127.0.0.1:" + std::to_string(server->Port()) + "/");
}

TEST_F(DevServerTest, RemoteConfigEnvironmentsAreFilesOfTheirOwn) {
  // The server is already running when this file appears, so variants are looked up at request
  // time. Their ServerIP is replaced just as in the default configuration.
  WriteFile(root / "remote-config-update.json", R"({"ServerIP": "x", "IOSVersion": "99"})");
  auto variant = Client().Get("/remote-config?environment=update");
  ASSERT_EQ(variant->status, 200);
  auto doc = nlohmann::json::parse(variant->body);
  EXPECT_EQ(doc["IOSVersion"], "99");
  EXPECT_EQ(doc["ServerIP"], server->BaseUrl());
  // Environments without a file of their own get the default values.
  for (const char* other : {"", "staging", "..%2Fremote-config-update"})
    EXPECT_EQ(
        nlohmann::json::parse(Client().Get(std::string("/remote-config?environment=") + other)->body)["IOSVersion"],
        "4")
        << other;
}

// The client sends the digest of the copy it holds. A match gives 304 without a body, anything
// else gives the whole file, and the digest is compared without regard to the case of its hex
// digits.
TEST_F(DevServerTest, MediaIsRevalidatedByChecksum) {
  auto fresh = Media("abc");
  ASSERT_EQ(fresh->status, 200);
  EXPECT_EQ(fresh->body, "abc");
  EXPECT_EQ(fresh->get_header_value("Content-Length"), "3");

  auto same = Media("abc", kAbcMd5);
  EXPECT_EQ(same->status, 304);
  EXPECT_TRUE(same->body.empty());
  EXPECT_EQ(Media("abc", "900150983CD24FB0D6963F7D28E17F72")->status, 304);
  EXPECT_EQ(Media("abc", "d41d8cd98f00b204e9800998ecf8427e")->body, "abc");  // another file's digest

  // A changed file (same size, newer time) no longer matches its old digest.
  WriteFile(root / "media" / "abc", "xyz");
  // "abc" and "xyz" are both 3 bytes long, so the size cannot reveal the change. Moving the time 5
  // seconds on makes it differ even when both writes fall into one tick of the file system's
  // clock.
  fs::last_write_time(root / "media" / "abc", fs::last_write_time(root / "media" / "abc") + std::chrono::seconds(5));
  auto changed = Media("abc", kAbcMd5);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "xyz");

  EXPECT_EQ(Media("nothing-here")->status, 404);
  // A bare ampersand would end the name parameter early, so it has to travel as %26.
  auto encoded = Media("my%20photo%2B1%262.jpg");  // space, plus and ampersand
  ASSERT_EQ(encoded->status, 200);
  EXPECT_EQ(encoded->body, "JPEG");
  EXPECT_EQ(Media("carData")->body, R"({"Car_Group_Data": []})");
  EXPECT_EQ(Media("showroom_manual_manifest")->body, R"({"Showrooms": []})");

  auto big = Media("big");  // several chunks, streamed with its length announced
  ASSERT_EQ(big->status, 200);
  EXPECT_EQ(big->get_header_value("Content-Length"), "3000000");
  EXPECT_EQ(big->body, ReadText(root / "media" / "big"));
}

// Escapes are decoded before the name is checked, so "a%2F..%2F..%2Fsecret.txt" is judged as
// "a/../../secret.txt". "abc%00.txt" is in the list because a name cut at its zero byte would
// become "abc", a file that exists. The answer is 400 and not 404: such names are refused, not
// looked up.
TEST_F(DevServerTest, MediaNamesNeverLeaveTheFolder) {
  engine::LogCapture log;
  for (const char* name : {"..%2Fsecret.txt", "..", "%2E%2E", "%2Fetc%2Fpasswd", "a%2F..%2F..%2Fsecret.txt",
                           "..%5Csecret.txt", "abc%00.txt", "", "."}) {
    SCOPED_TRACE(name);
    auto res = Media(name);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body.find("SECRET"), std::string::npos);
  }
  EXPECT_EQ(Get("/api/cars/media?checksum=0")->status, 400);  // no name at all
  // The log shows the name in its decoded form, with the slash in place of %2F.
  EXPECT_TRUE(log.Contains("refused media name \"../secret.txt\""));
}

// The platform folder is tried first, then common: "env" for Windows gives WINDOWS-ENV, while
// Android has no folder here and gets COMMON-ENV, as does an empty platform. Name and platform are
// both refused with 400 when they contain a path.
TEST_F(DevServerTest, BundlesComeFromThePlatformFolderOrCommon) {
  struct Case {
    std::string name, platform, checksum;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"env", "Windows", "0", 200, "WINDOWS-ENV"},
      {"env", "Android", "0", 200, "COMMON-ENV"},
      {"env", "", "", 200, "COMMON-ENV"},
      {"abc", "Windows", kAbcMd5, 304, ""},
      {"abc", "Android", "0", 200, "abc"},
      {"missing", "Windows", "0", 404, ""},
      {"", "Windows", "0", 400, ""},
      {"../secret", "common", "0", 400, ""},
      {"env", "../bundles/Windows", "0", 400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.platform);
    httplib::Headers headers{{"Asset-platform", c.platform}, {"Asset-checksum", c.checksum}};
    // An empty name in the table means that the header is left out altogether, not sent with an
    // empty value.
    if (!c.name.empty()) headers.emplace("Asset-name", c.name);
    auto res = Get("/api/assets/fetch", headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    // The text of an error answer is not fixed by this test; a 304 must have an empty body.
    if (c.status == 200 || c.status == 304) {
      EXPECT_EQ(res->body, c.body);
    }
  }
}

// Manifest and binder are passed on byte for byte, including the spelling of their keys, so the
// bodies are compared as text. An unknown showroom gives 404, while a missing id or one with a
// path gives 400.
TEST_F(DevServerTest, ShowroomManifestAndBinder) {
  auto manifest = Post("/api/showrooms/get", "showroomId=sr1");
  ASSERT_EQ(manifest->status, 200);
  EXPECT_EQ(manifest->body, R"({"Type": 1, "Envrionment": "env"})");
  EXPECT_EQ(manifest->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(Post("/api/showrooms/get", "showroomId=nope")->status, 404);
  EXPECT_EQ(Post("/api/showrooms/get", "other=1")->status, 400);
  // Decoded, this would lead from the showrooms folder to binder.json, which does exist, so only
  // the check of the id keeps it from being served.
  EXPECT_EQ(Post("/api/showrooms/get", "showroomId=..%2Fbinder")->status, 400);
  // The path exists but takes only POST, hence 405 and not 404.
  EXPECT_EQ(Get("/api/showrooms/get")->status, 405);

  auto binder = Get("/api/cars/cardata/bind-data");
  ASSERT_EQ(binder->status, 200);
  EXPECT_EQ(binder->body, R"({"assetBundles": {}})");
}

// The HTTP status is 200 for each code tried; the verdict stands in the JSON body, so "9999" gives
// status 200 with {"code": 403}. "vip7" matches the stored "Vip7", so case does not count.
TEST_F(DevServerTest, PasscodeAnswerCarriesTheVerdictAndIsNeverLogged) {
  engine::LogCapture log;
  const std::pair<std::string, int> cases[] = {{"1234", 200}, {"vip7", 200}, {"9999", 403}, {"", 400}};
  for (const auto& [code, verdict] : cases) {
    SCOPED_TRACE(code);
    auto res = Get("/api/passcode/validate?code=" + code);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(nlohmann::json::parse(res->body), nlohmann::json({{"code", verdict}}));
  }
  // The number after the arrow is the HTTP status, not the verdict, and the code itself is masked.
  EXPECT_TRUE(log.Contains("/api/passcode/validate?code=*** -> 200"));
  for (const auto& text : log.Texts()) {
    EXPECT_EQ(text.find("1234"), std::string::npos) << text;
    EXPECT_EQ(text.find("vip7"), std::string::npos) << text;
    EXPECT_EQ(text.find(token), std::string::npos) << text;
  }
}

// A mail file split into its header lines and its body (CRLF turned back into LF).
struct MailFile {
  std::vector<std::string> headers;
  std::string body;
  // Turns false at the first LF without a CR before it, anywhere in the file, headers and body
  // alike.
  bool crlfOnly = true;
  // Finds the first header line that starts with exactly this name, case included. A missing
  // header and one with an empty value both give an empty string.
  std::string Header(const std::string& name) const {
    for (const auto& h : headers)
      if (h.rfind(name + ": ", 0) == 0) return h.substr(name.size() + 2);
    return {};
  }
};
// Without a blank line between headers and body the result has neither, so the checks on their
// content fail in the test instead of reading past the end.
MailFile ReadMail(const fs::path& file) {
  const std::string text = ReadText(file);
  MailFile mail;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) mail.crlfOnly = false;
  const size_t split = text.find("\r\n\r\n");
  if (split == std::string::npos) return mail;
  // The two extra characters keep the CRLF of the last header, so the loop below finds an end for
  // each line. In "A: 1\r\nB: 2\r\n\r\nhi" the split is at 10, head is the first 12 characters,
  // the loop yields "A: 1" and "B: 2", and the body starts at 14.
  std::string head = text.substr(0, split + 2);
  for (size_t at = 0, next; (next = head.find("\r\n", at)) != std::string::npos; at = next + 2)
    mail.headers.push_back(head.substr(at, next - at));
  // Only a CR directly before an LF is dropped; a lone CR stays in the body and would show up in a
  // comparison.
  for (size_t i = split + 4; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) mail.body += text[i];
  return mail;
}

TEST_F(DevServerTest, EnquiryIsWrittenAsOneMailFile) {
  // Form encoding: "+" is a space, Czech letters arrive as UTF-8, a lone invalid byte is survived.
  auto res =
      Post("/api/company/send-mail",
           "showroomId=sr1&emailBody=Jan+Nov%C3%A1k%0A%C5%A1koda+%26+co%0AFrom%3A+x&emailCustomer=jan%40example.cz"
           "&emailType=finances");
  ASSERT_EQ(res->status, 200);
  // The customer field is missing here and the enquiry is refused; the next request sends it empty
  // and is accepted. The field must be present but may have no value.
  EXPECT_EQ(Post("/api/company/send-mail", "emailBody=x&emailType=marketing")->status, 400);
  EXPECT_EQ(Post("/api/company/send-mail", "emailBody=%FF&emailCustomer=&emailType=marketing")->status, 200);

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(root / "mail")) files.push_back(entry.path());
  // Directory order is unspecified. The checks below need the first enquiry at index 0, so the
  // file names must sort in the order of arrival.
  std::sort(files.begin(), files.end());
  // Three requests but two files: the refused one left nothing behind.
  ASSERT_EQ(files.size(), 2u);  // no temporary files left beside them
  EXPECT_EQ(files[0].extension(), ".eml");
  const MailFile mail = ReadMail(files[0]);
  EXPECT_TRUE(mail.crlfOnly);
  // The text sent had no line end after its last "x"; the mail file closes that line.
  EXPECT_EQ(mail.body, "Jan Novák\nškoda & co\nFrom: x\n");  // body lines never become headers
  EXPECT_EQ(mail.Header("Reply-To"), "jan@example.cz");
  EXPECT_EQ(mail.Header("X-Enquiry-Type"), "finances");
  EXPECT_EQ(mail.Header("X-Showroom-Id"), "sr1");
  EXPECT_EQ(mail.Header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_FALSE(mail.Header("Date").empty());
  EXPECT_FALSE(mail.Header("Message-ID").empty());
  EXPECT_EQ(mail.Header("From").empty(), false);
  const MailFile second = ReadMail(files[1]);
  EXPECT_EQ(second.Header("X-Enquiry-Type"), "marketing");
  EXPECT_EQ(second.Header("Reply-To"), "");  // no address, no Reply-To
  EXPECT_NE(second.Header("Message-ID"), mail.Header("Message-ID"));
}

TEST_F(DevServerTest, EnquiryWithALineBreakInAHeaderFieldIsRefused) {
  for (const char* form : {"emailBody=x&emailCustomer=a%40b.cz%0D%0ABcc%3A+all%40x.cz&emailType=marketing",
                           "emailBody=x&emailCustomer=a%40b.cz&emailType=finances%0ABcc%3A+y",
                           "emailBody=x&emailCustomer=a%40b.cz%00&emailType=marketing",
                           "emailBody=x&emailCustomer=a%40b.cz&emailType=marketing&showroomId=s%0D1"}) {
    EXPECT_EQ(Post("/api/company/send-mail", form)->status, 400) << form;
  }
  std::error_code ec;
  // The folder may not exist at all before the first accepted enquiry, so both a missing and an
  // empty one pass.
  EXPECT_TRUE(!fs::exists(root / "mail", ec) || fs::is_empty(root / "mail", ec));
}

// A server given no mail folder answers enquiries and writes nothing: a content folder shared by
// many runs stays as it was generated.
TEST_F(DevServerTest, WithoutAMailFolderAnEnquiryIsAnsweredAndNothingIsWritten) {
  const fs::path shared = root / "shared";
  WriteFile(shared / "media" / "carData", "[]");
  // This server runs beside the one of the fixture and knows only its own tokens, hence the
  // separate IssueToken below.
  DevServer plain({.contentDir = shared});
  ASSERT_TRUE(plain.Start());
  httplib::Client client("127.0.0.1", plain.Port());
  const httplib::Headers auth = {{"Authorization", "Bearer " + plain.IssueToken()}};
  auto res = client.Post("/api/company/send-mail", auth, "emailBody=Hello&emailCustomer=a%40b.cz&emailType=marketing",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(shared)) files.push_back(e.path());
  // The iterator gives a folder before its content and there is one entry at each level, so the
  // order is fixed without sorting.
  EXPECT_EQ(files, (std::vector<fs::path>{shared / "media", shared / "media" / "carData"}));
}

// A rule applies to each path that starts with its prefix. With times = 2 it answers twice and
// disappears; without times it stays until ClearFaults.
TEST_F(DevServerTest, StatusFaultsCountDownThenServeNormally) {
  server->AddFault({.pathPrefix = "/api/cars/cardata", .status = 500, .times = 2});
  server->AddFault({.pathPrefix = "/api/cars/media", .status = 429, .retryAfter = 3});
  EXPECT_EQ(Get("/api/cars/cardata/bind-data")->status, 500);
  EXPECT_EQ(Get("/api/cars/cardata/bind-data")->status, 500);
  EXPECT_EQ(Get("/api/cars/cardata/bind-data")->status, 200);
  for (int i = 0; i < 3; ++i) {
    auto limited = Media("abc");
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(limited->get_header_value("Retry-After"), "3");
  }
  ASSERT_EQ(server->Faults().size(), 1u);  // the counted rule is used up, the storm goes on
  server->ClearFaults();
  EXPECT_EQ(Media("abc")->status, 200);

  std::vector<int> statuses;
  for (const auto& r : server->Requests()) statuses.push_back(r.status);
  // Answers made by a fault rule are recorded like normal ones, in the order of the requests.
  EXPECT_EQ(statuses, (std::vector<int>{500, 500, 200, 429, 429, 429, 200}));
}

// A rule with a name touches only the requests for that media item, bundle or showroom.
TEST_F(DevServerTest, NamedFaultsTouchOnlyTheirItem) {
  // The name is compared with whatever identifies the item on that path: the name parameter for
  // media, the Asset-name header for bundles, the showroomId form field for showrooms.
  server->AddFault({.pathPrefix = "/api/cars/media", .name = "small", .status = 500});
  server->AddFault({.pathPrefix = "/api/assets/fetch", .name = "abc", .status = 404});
  server->AddFault({.pathPrefix = "/api/showrooms/get", .name = "sr2", .status = 503});
  auto bundle = [&](const std::string& name) {
    return Get("/api/assets/fetch", {{"Asset-name", name}, {"Asset-platform", "Linux"}, {"Asset-checksum", ""}})
        ->status;
  };
  EXPECT_EQ(Media("small")->status, 500);
  EXPECT_EQ(Media("abc")->status, 200);
  EXPECT_EQ(bundle("abc"), 404);
  EXPECT_EQ(bundle("env"), 200);
  // There is no manifest for sr2, which would normally mean 404; the 503 shows that the rule takes
  // effect first.
  EXPECT_EQ(Post("/api/showrooms/get", "showroomId=sr2")->status, 503);
  EXPECT_EQ(Post("/api/showrooms/get", "showroomId=sr1")->status, 200);
  EXPECT_EQ(server->Faults().size(), 3u);  // uncounted rules stay
}

// Each case installs one rule for a single request and checks how many bytes arrive, whether the
// client sees a complete answer and how long it takes. The bytes that do arrive must be the
// unchanged start of the file.
TEST_F(DevServerTest, BodyFaultsShapeTheTransfer) {
  struct Case {
    const char* what;
    FaultRule rule;
    double clientTimeout;
    bool completes;
    size_t bytes;       // body bytes the client receives
    double minSeconds;  // at least this long
    const char* query = "name=small&checksum=0";
  };
  // The time limits leave some slack: 4000 bytes at 20000 per second take 0.2 s and are checked
  // against 0.15, and stalls of 0.3 s against 0.25. A stall without stallSeconds lasts until the
  // client's own timeout ends the request.
  const Case cases[] = {
      {"stall until the client gives up", {.stallAfterBytes = 1000}, 0.3, false, 1000, 0.25},
      {"stall for a while", {.stallAfterBytes = 0, .stallSeconds = 0.3}, 5, true, 4000, 0.25},
      {"stall an answer without body",
       {.stallAfterBytes = 0},
       0.3,
       false,
       0,
       0.25,
       "name=abc&checksum=900150983cd24fb0d6963f7d28e17f72"},
      {"throttle", {.bytesPerSecond = 20000}, 5, true, 4000, 0.15},
      {"cut", {.cutAfterBytes = 1500}, 5, false, 1500, 0},
      {"drop", {.drop = true}, 5, false, 0, 0},
  };
  // Taken by copy because the table is const and each rule still gets its path and count here.
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    c.rule.pathPrefix = "/api/cars/media";
    // One use per rule, so that no fault is left over for the next case.
    c.rule.times = 1;
    server->AddFault(c.rule);
    std::string body;
    auto start = std::chrono::steady_clock::now();
    auto res =
        Client(c.clientTimeout).Get(std::string("/api/cars/media?") + c.query, Auth(), [&](const char* data, size_t n) {
          // Bytes are collected as they arrive, since a transfer that breaks off gives no result
          // to read a body from.
          body.append(data, n);
          return true;
        });
    EXPECT_EQ(static_cast<bool>(res), c.completes) << httplib::to_string(res.error());
    EXPECT_EQ(body.size(), c.bytes);
    EXPECT_EQ(body, ReadText(root / "media" / "small").substr(0, c.bytes));
    EXPECT_GE(SecondsSince(start), c.minSeconds);
  }
  auto records = server->Requests();
  ASSERT_EQ(records.size(), 6u);
  // Index 2 is the stall without a body: its digest matches "abc", so a 304 is what the server was
  // holding back.
  EXPECT_EQ(records[2].status, 304);
  EXPECT_EQ(records[5].status, 0);                // dropped: no answer
  EXPECT_EQ(Media("small")->body.size(), 4000u);  // every rule was used once
}

// libcurl resends a request whose reused connection closed before any answer; a counted drop
// must still reach a client that keeps its connections alive.
TEST_F(DevServerTest, DropReachesAClientThatReusesConnections) {
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  // libcurl keeps a pointer to this list and does not copy it, so it may be freed only after the
  // last transfer.
  curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
  std::string body;
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // straight to loopback whatever the environment says
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // curl_easy_setopt takes variadic arguments, so the unary plus is needed to turn the lambda into
  // a plain function pointer.
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
        static_cast<std::string*>(out)->append(data, size * n);
        // Any other count than the one offered would make libcurl abort the transfer.
        return size * n;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const std::string url = server->BaseUrl() + "api/cars/cardata/bind-data";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  std::vector<CURLcode> results;
  for (int i = 0; i < 3; ++i) {
    // The first transfer opens the connection and the handle keeps it, so the drop meets a reused
    // one. Had libcurl silently resent the request, the single drop would be used up and the
    // second result would be CURLE_OK.
    if (i == 1) server->AddFault({.pathPrefix = "/api/cars/cardata", .times = 1, .drop = true});
    results.push_back(curl_easy_perform(curl));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  EXPECT_EQ(results, (std::vector<CURLcode>{CURLE_OK, CURLE_GOT_NOTHING, CURLE_OK}));
  std::vector<int> statuses;
  for (const auto& r : server->Requests()) statuses.push_back(r.status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 0, 200}));
}

// The client would wait 30 seconds and the stall has no end of its own, so finishing within 2
// seconds can only be the work of Stop.
TEST_F(DevServerTest, StopEndsAStalledTransferAtOnce) {
  server->AddFault({.pathPrefix = "/api/cars/media", .stallAfterBytes = 10});
  // Set by the client thread and read by the test, hence atomic. The lambda refers to locals of
  // the test, so the thread must be joined before they go out of scope.
  std::atomic<bool> done{false};
  std::thread client([&] {
    auto res = Client(30).Get("/api/cars/media?name=small&checksum=0", Auth());
    // Only 10 of the 4000 announced bytes were released before the stall, so the client must not
    // take the answer for complete.
    EXPECT_FALSE(res);
    done = true;
  });
  while (server->Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The clock starts only once the request is on record, so Stop really meets a transfer in
  // progress.
  auto start = std::chrono::steady_clock::now();
  server->Stop();
  EXPECT_LT(SecondsSince(start), 2.0);
  client.join();
  EXPECT_TRUE(done);
}

// The admin paths need no session token. Rules posted here behave like those from AddFault, and a
// prefix without its leading slash is given one.
TEST_F(DevServerTest, AdminEndpointSwitchesFaultsAtRunTime) {
  auto admin = Client();
  auto added = admin.Post("/_devserver/faults",
                          R"([{"pathPrefix": "/api/cars/cardata", "status": 503, "times": 1},
                              {"pathPrefix": "api/passcode", "drop": true}])",
                          "application/json");
  ASSERT_EQ(added->status, 200);
  auto listed = nlohmann::json::parse(admin.Get("/_devserver/faults")->body);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["pathPrefix"], "/api/passcode");
  EXPECT_EQ(Get("/api/cars/cardata/bind-data")->status, 503);
  EXPECT_EQ(Get("/api/cars/cardata/bind-data")->status, 200);
  // A dropped request yields no answer at all, so the result itself tests false and there is no
  // status to read.
  EXPECT_FALSE(Get("/api/passcode/validate?code=1"));

  // An unknown key is refused and not ignored, so a misspelt rule cannot pass unnoticed.
  EXPECT_EQ(admin.Post("/_devserver/faults", R"([{"pathPrefix": "/x", "colour": 1}])", "application/json")->status,
            400);
  EXPECT_EQ(admin.Post("/_devserver/faults", "not json", "application/json")->status, 400);
  EXPECT_EQ(admin.Delete("/_devserver/faults")->status, 200);
  EXPECT_TRUE(server->Faults().empty());
  EXPECT_EQ(Get("/api/passcode/validate?code=1")->status, 200);

  // The request list names what was asked without its secrets.
  auto requests = nlohmann::json::parse(admin.Get("/_devserver/requests")->body);
  // The four are the 503, the 200 after it, the dropped passcode call and the passcode call that
  // was answered; the last one is index 3.
  ASSERT_EQ(requests.size(), 4u);  // admin calls are not part of it
  EXPECT_EQ(requests[3]["headers"]["Authorization"], "***");
  EXPECT_EQ(requests[3]["query"], "code=***");
}

// A non-loopback IPv4 address of this machine, or empty when it has none.
std::string OutsideAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string found;
  // Stops at the first match but always reaches freeifaddrs, which must release the whole list.
  for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before the family is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    if (std::string_view(text).substr(0, 4) != "127.") found = text;
  }
  freeifaddrs(list);
  return found;
}

TEST_F(DevServerTest, AdminEndpointRefusesClientsBeyondLoopback) {
  const std::string outside = OutsideAddress();
  if (outside.empty()) GTEST_SKIP() << "no network address besides loopback";
  DevServer open({.contentDir = root, .host = "0.0.0.0"});
  ASSERT_TRUE(open.Start());
  httplib::Client remote(outside, open.Port());
  EXPECT_EQ(remote.Post("/_devserver/faults", R"({"pathPrefix": "/", "drop": true})", "application/json")->status, 403);
  EXPECT_TRUE(open.Faults().empty());
  // The configuration names the address the client used.
  EXPECT_EQ(nlohmann::json::parse(remote.Get("/remote-config")->body)["ServerIP"],
            "http://" + outside + ":" + std::to_string(open.Port()) + "/");
  httplib::Client local("127.0.0.1", open.Port());
  EXPECT_EQ(local.Delete("/_devserver/faults")->status, 200);
}

// Both failures are reported by a false return and a log line, not by an exception.
TEST_F(DevServerTest, StartRefusesAMissingFolderOrATakenPort) {
  engine::LogCapture log;
  DevServer missing({.contentDir = root / "no-such-folder"});
  EXPECT_FALSE(missing.Start());
  EXPECT_TRUE(
      log.Has(engine::LogLevel::Error, "[DEVSERVER] content folder not found: " + (root / "no-such-folder").string()));

  // The fixture's server already holds this port, so binding it again must fail.
  DevServer taken({.contentDir = root, .port = server->Port()});
  EXPECT_FALSE(taken.Start());
  EXPECT_TRUE(log.Contains("cannot listen on 127.0.0.1:" + std::to_string(server->Port())));
  EXPECT_EQ(Media("abc")->status, 200);  // the first server is unharmed
}

// The first word is the path prefix; after it come key=value words, with "drop" standing alone.
TEST(FaultRules, CommandLineForm) {
  auto rule = devserver::ParseFaultRule("/api/cars/media status=429 times=3 retryAfter=2");
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->pathPrefix, "/api/cars/media");
  EXPECT_EQ(rule->status, 429);
  EXPECT_EQ(rule->times, 3);
  EXPECT_EQ(rule->retryAfter, 2);

  // Each text must come back unchanged, so it lists its keys in the order ToString writes them,
  // and fields that were not given must not appear.
  for (const char* text : {"/a stallAfterBytes=100 stallSeconds=1.5", "/a bytesPerSecond=50000 cutAfterBytes=7",
                           "/a drop", "/api/assets status=500", "/api/assets/fetch name=curtain_a status=404"}) {
    auto parsed = devserver::ParseFaultRule(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(devserver::ToString(*parsed), text);
  }
  // In turn: nothing at all, no path, a status that is no number, a status out of range, an
  // unknown key, a negative count, and a value without a key.
  for (const char* bad :
       {"", "status=500", "/a status=abc", "/a status=1000", "/a colour=red", "/a times=-2", "/a 500"}) {
    // Declared inside the loop so that a message from an earlier text cannot satisfy the check.
    // The argument is optional, as the calls above show.
    std::string error;
    EXPECT_FALSE(devserver::ParseFaultRule(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// Computed counts how often a file was really hashed: two requests for the unchanged file leave it
// at 1, and the rewrite raises it to 2.
TEST(FileDigests, RemembersUnchangedFilesAndRehashesChangedOnes) {
  const fs::path file = fs::temp_directory_path() / ("digest-" + std::to_string(std::random_device()()));
  WriteFile(file, "abc");
  devserver::FileDigests digests;
  EXPECT_EQ(digests.Md5(file), kAbcMd5);
  EXPECT_EQ(digests.Md5(file), kAbcMd5);
  EXPECT_EQ(digests.Computed(), 1u);
  // The size falls from 3 bytes to 0, so the change shows even if the file time stays the same.
  WriteFile(file, "");
  EXPECT_EQ(digests.Md5(file), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(digests.Computed(), 2u);
  fs::remove(file);
  // A deleted file gives no value, even though its digest was known a moment before.
  EXPECT_FALSE(digests.Md5(file));
}

}  // namespace
