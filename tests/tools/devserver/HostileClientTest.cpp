// The development backend against clients that try to exhaust it over real loopback sockets:
// oversized bodies are refused before they are read, and clients that dribble their request head
// are dropped so that everybody else is still answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "tools/devserver/DevServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A plain TCP connection to the server, with a receive time-out.
class RawClient {
 public:
  RawClient(int port, double receiveTimeout) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{static_cast<time_t>(receiveTimeout),
               static_cast<suseconds_t>((receiveTimeout - static_cast<int>(receiveTimeout)) * 1e6)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything until the server closes (or the time-out); `closed` tells which.
  std::string ReceiveAll(bool* closed = nullptr) {
    std::string out;
    char buffer[4096];
    for (;;) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        out.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (closed) *closed = n == 0 || errno == ECONNRESET;
      return out;
    }
  }
  // True once the server has closed the connection (without waiting).
  bool ClosedByServer() {
    char byte;
    ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }
  // True once the server has answered or closed the connection (without waiting).
  bool GivenUp() {
    char byte;
    ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class HostileClients : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("devserver-hostile-" + std::to_string(std::random_device()()));
    fs::create_directories(root);
    std::ofstream(root / "remote-config.json") << R"({"ShowroomID": "sr1"})";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(HostileClients, AnOversizedBodyIsRefusedWithoutBeingRead) {
  devserver::DevServer server({.contentDir = root, .maxBodyBytes = 64 * 1024});
  ASSERT_TRUE(server.Start());
  engine::LogCapture log;
  struct Case {
    const char* name;
    std::string head;
  };
  const Case cases[] = {
      {"announced",
       "POST /api/mail/send HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 1000000000\r\n\r\n"},
      {"waiting for continue",
       "POST /api/mail/send HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n"
       "Expect: 100-continue\r\n\r\n"},
      {"unreadable length",
       "POST /api/mail/send HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the head is sent: a server that waited for the body would not answer in time.
    RawClient client(server.Port(), 3);
    ASSERT_TRUE(client.connected());
    auto start = Clock::now();
    ASSERT_TRUE(client.Send(c.head));
    bool closed = false;
    std::string answer = client.ReceiveAll(&closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    EXPECT_TRUE(closed) << "the unread body must not be taken for a next request";
    EXPECT_LT(SecondsSince(start), 2.5);
  }
  EXPECT_TRUE(log.Contains("-> 413 (body of 1000000000 bytes refused unread; the limit is 65536)"));

  // The application's transport sending a large form hears the refusal; a body within the limit
  // is served.
  auto post = [&](size_t bytes) {
    const std::string body(bytes, 'a');
    CURL* curl = curl_easy_init();
    const std::string url = server.BaseUrl() + "api/mail/send";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void*) { return size * n; });
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
  };
  EXPECT_EQ(post(8 << 20), 413);
  EXPECT_EQ(post(4000), 401);  // read and answered: this one has no session
}

TEST_F(HostileClients, ABodyWithoutAnnouncedLengthIsCutAtTheLimit) {
  devserver::DevServer server({.contentDir = root, .maxBodyBytes = 64 * 1024});
  ASSERT_TRUE(server.Start());
  RawClient client(server.Port(), 3);
  ASSERT_TRUE(client.Send("POST /api/mail/send HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
  // Chunks of 16 KiB until the server stops taking them; a server that kept reading would take
  // all 16 MiB.
  const std::string chunk = "4000\r\n" + std::string(0x4000, 'a') + "\r\n";
  size_t sent = 0;
  while (sent < (16u << 20) && client.Send(chunk)) {
    sent += 0x4000;
    if (client.ClosedByServer()) break;
  }
  client.ReceiveAll();
  EXPECT_TRUE(client.ClosedByServer());
  EXPECT_LT(sent, 8u << 20);
}

TEST_F(HostileClients, SlowRequestHeadsAreDroppedAndANormalClientIsAnswered) {
  devserver::DevServer server({.contentDir = root, .headTimeoutSeconds = 1.5});
  ASSERT_TRUE(server.Start());
  // Forty clients (more than the server has workers) each send one header line a second and
  // never finish their head.
  constexpr int kSlow = 40;
  std::atomic<int> dropped{0};
  std::vector<std::thread> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.emplace_back([&, i] {
      RawClient client(server.Port(), 1);
      if (!client.connected() || !client.Send("GET /remote-config HTTP/1.1\r\nHost: x\r\n")) return;
      for (int line = 0; line < 10; ++line) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (client.GivenUp() || !client.Send("X-Slow-" + std::to_string(i) + ": " + std::to_string(line) + "\r\n")) {
          ++dropped;
          return;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the slow ones hold the workers
  auto start = Clock::now();
  httplib::Client normal("127.0.0.1", server.Port());
  normal.set_connection_timeout(std::chrono::seconds(8));
  normal.set_read_timeout(std::chrono::seconds(8));
  auto answer = normal.Get("/remote-config");
  const double waited = SecondsSince(start);
  for (auto& t : slow) t.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_LT(waited, 5.0);
  EXPECT_EQ(dropped.load(), kSlow);
}

}  // namespace
