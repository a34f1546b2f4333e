/*
 * Answers API requests over HTTP from a content folder, and on request delays, cuts or drops its
 * answers. ConnectionServer serves an accepted socket on a pool thread, where SocketStream feeds
 * the library's parser under a head deadline and a body limit. Impl::Handle then picks a fault
 * rule, Route builds a Reply, the exchange is recorded and logged, and Send turns the Reply into a
 * body shaped by the fault. Thread-local values carry the current socket from the connection loop
 * to the handlers, while faults, requests, tokens and mail numbering each have a mutex. Start
 * binds before its accept thread runs, and Stop waits for that thread.
 */
#include "tools/devserver/DevServer.h"

#include "platform/net/Url.h"

#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "platform/core/Log.h"
#include "tools/devserver/FileDigest.h"

namespace devserver {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Send also sizes its file buffer by this, so a read capped at one chunk fits.
constexpr size_t kChunk = 256 * 1024;  // body bytes handed to the socket per write

// The connection the current worker thread is serving (faults act on it directly), and how many
// requests it has carried so far.
thread_local int tSocket = -1;
// Set to zero for a new socket and raised in Handle for requests outside the admin paths; a value
// above zero there means a reused connection.
thread_local int tConnectionRequests = 0;
// Set by RefuseOversizedBody and read by the connection loop once the request is done. The loop
// clears it before each request, because a pool thread goes on to serve other requests and
// connections.
thread_local bool tCloseAfterReply = false;  // the answer is the last one on this connection

// An empty prefix matches any text, and the comparison respects case.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string Lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes of UTF-8 text would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Outside text quoted and escaped for a log line.
std::string Quote(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Bytes that are not valid UTF-8 become the replacement character; the library's default handler
// would throw on them.
std::string Dump(const nlohmann::json& doc, int indent = -1) {
  return doc.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=2" into decoded pairs. Query values keep "+" as it stands (the client escapes by RFC 3986);
// form bodies read "+" as a space.
Pairs ParsePairs(std::string_view text, bool plusIsSpace) {
  // Items are split before they are decoded, so an escaped "&" or "=" stays inside its key or
  // value. For example "a=1&&b" gives (a, 1) and (b, empty): the empty item between the two
  // ampersands is skipped.
  Pairs pairs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(start, end - start);
    if (!item.empty()) {
      // Only the first "=" separates, so "k=a=b" gives the value "a=b". Without any "=", substr(0,
      // npos) takes the whole item as the key.
      size_t eq = item.find('=');
      std::string_view key = item.substr(0, eq);
      std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
      pairs.emplace_back(engine::UnescapeURL(key, plusIsSpace), engine::UnescapeURL(value, plusIsSpace));
    }
    // After the last item this is one past the size, which ends the loop; the loop's <= therefore
    // runs once for an empty text and adds nothing.
    start = end + 1;
  }
  return pairs;
}

// The first of several equal keys wins. The pointer refers into the given pairs, so they must
// outlive it; null means the key is absent, while a key with an empty value gives a pointer to an
// empty string.
const std::string* Find(const Pairs& pairs, std::string_view key) {
  for (const auto& [k, v] : pairs)
    if (k == key) return &v;
  return nullptr;
}

// The media, bundle or showroom a request asks for, as fault rules name it: the "name" query value,
// the "Asset-name" header or the "showroomId" form field.
std::string RequestedName(const httplib::Request& req, const std::string& query) {
  // The header wins over the query and the query over the form, so a request that carries several
  // names is matched by the first of these.
  if (req.has_header("Asset-name")) return req.get_header_value("Asset-name");
  const Pairs pairs = ParsePairs(query, false);
  if (const std::string* name = Find(pairs, "name")) return *name;
  if (req.method == "POST") {
    const Pairs form = ParsePairs(req.body, true);
    if (const std::string* id = Find(form, "showroomId")) return *id;
  }
  return {};
}

// The result stays percent-encoded, as ParsePairs and RedactedQuery need it: both split first and
// decode afterwards.
std::string RawQuery(const std::string& target) {
  size_t q = target.find('?');
  return q == std::string::npos ? std::string() : target.substr(q + 1);
}

// The query as it goes into log lines: secret values become "***".
std::string RedactedQuery(const std::string& query) {
  std::string out;
  size_t start = 0;
  while (start <= query.size() && !query.empty()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string item = query.substr(start, end - start);
    size_t eq = item.find('=');
    // The key is compared in decoded form, so "%63ode=7" is masked just as "code=7" is. The item
    // itself is logged as it was sent, which keeps the line close to the real request.
    std::string key = engine::UnescapeURL(item.substr(0, eq), false);
    if (eq != std::string::npos && (key == "code" || key == "token" || key == "password"))
      item = item.substr(0, eq + 1) + "***";
    if (!out.empty()) out += '&';
    out += item;
    start = end + 1;
  }
  return out;
}

// A media, bundle, platform or showroom name that names a file directly inside its folder.
bool IsPlainName(const std::string& name) {
  // These two names contain no separator but refer to the folder itself and its parent, so the
  // character search below would let them pass.
  if (name.empty() || name == "." || name == "..") return false;
  // The length of 3 is needed because the set ends with a zero byte: a string built from the
  // literal alone would stop after the two slashes.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The last form is an IPv4 loopback address as an IPv6 socket reports it.
bool IsLoopback(const std::string& address) {
  return StartsWith(address, "127.") || address == "::1" || StartsWith(address, "::ffff:127.");
}

// The extension is compared in lower case, so "A.PNG" is an image as well; an unlisted extension
// falls back to plain bytes.
std::string ContentTypeOf(const fs::path& file) {
  std::string ext = Lower(file.extension().string());
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".glb") return "model/gltf-binary";
  if (ext == ".mp4") return "video/mp4";
  return "application/octet-stream";
}

// An empty file gives an empty string and not nullopt. Copying no characters sets the fail bit on
// the output stream only, and the checks look at the input stream.
std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

// Each byte becomes two digits, high half first: 0xA7 gives "a7", so 32 bytes make a text of 64
// characters.
std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
    std::random_device device;
    for (auto& b : raw) b = static_cast<unsigned char>(device());
  }
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned char b : raw) {
    text.push_back(hex[b >> 4]);
    text.push_back(hex[b & 15]);
  }
  return text;
}

// Waits until the socket is ready for the events; false on time-out, error or when stopping.
bool WaitSocket(int sock, short events, std::chrono::microseconds timeout, const std::atomic<bool>& stopping) {
  // The wait is cut into polls of at most 50 ms so that a stop is noticed soon. A time-out of 120
  // ms, for instance, takes polls of about 50, 50 and 20 ms, with the stop flag read before each.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (stopping.load()) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The lower bound matters: poll takes a negative time-out as "wait forever", and time left
    // turns negative once the deadline has passed. With zero left the socket is still polled once.
    left = std::clamp<long long>(left, 0, 50);
    pollfd pfd{sock, events, 0};
    int ready = ::poll(&pfd, 1, static_cast<int>(left));
    if (ready > 0) return true;  // errors and hang-ups show up in the following read or write
    if (ready < 0 && errno != EINTR) return false;
    if (ready == 0 && Clock::now() >= deadline) return false;
  }
}

// False once the client has closed its side (or the connection failed).
bool PeerAlive(int sock) {
  // With no socket to ask, the client counts as present, so Pause simply runs to its time.
  if (sock < 0) return true;
  char byte;
  // Peeking leaves the byte in place for the request parser, and the call returns at once when
  // nothing has arrived. Zero means an orderly close by the client, while "would block" means an
  // open but quiet connection.
  ssize_t n = ::recv(sock, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return true;
  if (n == 0) return false;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// An address that cannot be formatted, or one of another family, leaves ip or port as the caller
// set it. The numeric flag keeps getnameinfo from doing a name lookup.
void AddressOf(const sockaddr_storage& addr, socklen_t length, std::string& ip, int& port) {
  char host[NI_MAXHOST] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) ==
      0)
    ip = host;
  if (addr.ss_family == AF_INET) port = ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  else if (addr.ss_family == AF_INET6) port = ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
}

// One client connection. Reads are buffered because the request parser reads lines byte by byte.
// While a request head is read, every wait ends at the head's deadline (a client that sends a
// line now and then cannot hold the connection); once the blank line that ends the head has
// been read, the body has the usual per-read time-out and may not exceed its limit.
class SocketStream final : public httplib::Stream {
 public:
  SocketStream(int sock, std::chrono::microseconds readTimeout, std::chrono::microseconds writeTimeout,
               size_t bodyLimit, const std::atomic<bool>& stopping)
      : sock_(sock),
        readTimeout_(readTimeout),
        writeTimeout_(writeTimeout),
        bodyLimit_(bodyLimit),
        stopping_(stopping) {}

  bool HasBuffered() const { return offset_ < length_; }
  // The next request's head starts now and must be complete by `deadline`.
  void BeginHead(Clock::time_point deadline) {
    // The read buffer is kept, since it may already hold the start of this request when the client
    // sent several at once. The two overrun flags are kept too: the connection loop ends on
    // either, so no later head follows them.
    inHead_ = true;
    lineLength_ = 0;
    lines_ = 0;
    bodyBytes_ = 0;
    headDeadline_ = deadline;
  }
  // The head did not arrive in time or the body went past its limit: the connection is done.
  bool Overrun() const { return headExpired_ || bodyOverrun_; }
  bool HeadExpired() const { return headExpired_; }

  // Buffered bytes count as readable first, because poll knows nothing of data that has already
  // left the socket.
  bool is_readable() const override {
    if (HasBuffered()) return true;
    if (!inHead_) return WaitSocket(sock_, POLLIN, readTimeout_, stopping_);
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(headDeadline_ - Clock::now());
    // The per-read time-out still applies inside a head when it is shorter than the time left to
    // the deadline.
    if (left.count() > 0 && WaitSocket(sock_, POLLIN, std::min(left, readTimeout_), stopping_)) return true;
    // Only a passed deadline marks the head as expired; a shorter read time-out, a socket error or
    // a stop returns false without the mark.
    if (Clock::now() >= headDeadline_) headExpired_ = true;
    return false;
  }
  bool is_writable() const override { return WaitSocket(sock_, POLLOUT, writeTimeout_, stopping_); }

  ssize_t read(char* ptr, size_t size) override {
    // Once a limit is passed every further read fails, so the parser cannot go on with the rest of
    // a refused request.
    if (Overrun()) return -1;
    if (!inHead_) {
      // Chunk framing adds a little to the body; anything far past the limit is refused.
      if (bodyBytes_ > bodyLimit_ + kFramingAllowance) {
        bodyOverrun_ = true;
        return -1;
      }
      // The extra byte makes the overrun visible. With a limit of 1000 the cap is 1000 + 65536 =
      // 66536: at exactly that count one more byte may be read, and the next call finds 66537 and
      // refuses. Without it the size would become 0 and the result would look like a closed
      // connection.
      size = std::min(size, bodyLimit_ + kFramingAllowance + 1 - bodyBytes_);
    }
    ssize_t n = Fill(ptr, size);
    if (n <= 0) return n;
    // The head is followed in the bytes handed to the parser, not in those received, because one
    // receive may bring the head together with part of the body.
    if (inHead_) FollowHead(ptr, static_cast<size_t>(n));
    else bodyBytes_ += static_cast<size_t>(n);
    return n;
  }

  using httplib::Stream::write;
  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    for (;;) {
      // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
      // and by default end the process. A short send returns its smaller count.
      ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) AddressOf(addr, length, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) AddressOf(addr, length, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  static constexpr size_t kFramingAllowance = 64 * 1024;

  ssize_t Fill(char* ptr, size_t size) {
    if (!HasBuffered()) {
      if (!is_readable()) return -1;
      // A request at least as large as the buffer is received straight into the caller's memory.
      // This happens only with an empty buffer, so no earlier bytes are overtaken.
      if (size >= sizeof buffer_) return Receive(ptr, size);
      ssize_t n = Receive(buffer_, sizeof buffer_);
      if (n <= 0) return n;
      offset_ = 0;
      length_ = static_cast<size_t>(n);
    }
    // What is buffered is returned even when it is less than asked for; the call does not wait to
    // fill the rest.
    size_t n = std::min(size, length_ - offset_);
    std::memcpy(ptr, buffer_ + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }

  // The head ends with an empty line after the request line and the headers.
  void FollowHead(const char* data, size_t size) {
    // For "GET / HTTP/1.1", "Host: a" and an empty line, the line lengths seen are 14, 7 and 0.
    // The third ends the head, since two lines came before it. Carriage returns are not counted,
    // so bare line feeds work as well.
    for (size_t i = 0; i < size && inHead_; ++i) {
      if (data[i] == '\r') continue;
      if (data[i] != '\n') {
        ++lineLength_;
        continue;
      }
      // The test on lines_ keeps an empty line ahead of the request line from ending the head.
      if (lineLength_ == 0 && lines_ > 0) inHead_ = false;
      lineLength_ = 0;
      ++lines_;
    }
  }

  ssize_t Receive(char* ptr, size_t size) {
    for (;;) {
      ssize_t n = ::recv(sock_, ptr, size, 0);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  int sock_;
  std::chrono::microseconds readTimeout_, writeTimeout_;
  size_t bodyLimit_;
  // A reference to the server's flag, so a Stop reaches a stream in the middle of a wait; the flag
  // must outlive the stream.
  const std::atomic<bool>& stopping_;
  char buffer_[4096];
  size_t offset_ = 0, length_ = 0;
  bool inHead_ = false;
  // Mutable because is_readable, where the deadline is noticed, is const in the library's
  // interface.
  mutable bool headExpired_ = false;
  bool bodyOverrun_ = false;
  // lineLength_ and lines_ describe the head being read, bodyBytes_ the body after it; BeginHead
  // sets all three back for the next request.
  size_t lineLength_ = 0, lines_ = 0, bodyBytes_ = 0;
  Clock::time_point headDeadline_{};
};

// The HTTP server with our own connection loop: it knows the socket of the request being answered
// (so faults can stall on it or drop it), lets go of idle connections at once when stopping, and
// closes a connection whose request head takes too long or whose body is refused.
class ConnectionServer final : public httplib::Server {
 public:
  ConnectionServer(const std::atomic<bool>& stopping, std::chrono::microseconds headTimeout, size_t bodyLimit)
      : stopping_(stopping), headTimeout_(headTimeout), bodyLimit_(bodyLimit) {}

  // The library listens with a queue of five pending connections: a burst of clients beyond that
  // would wait for their connection to be retried, seconds later. Listening again on the bound
  // socket makes the queue longer.
  void WidenListenQueue(int pending) { ::listen(svr_sock_, pending); }

 private:
  // Runs on a pool thread for the whole life of one connection, so the thread-local values set
  // here hold for each handler and body provider called from it. The socket is closed on the
  // single way out below the loop.
  bool process_and_close_socket(socket_t sock) override {
    tSocket = sock;
    tConnectionRequests = 0;
    const auto readTimeout = std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_);
    const auto writeTimeout = std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_);
    const auto keepAlive = std::chrono::seconds(keep_alive_timeout_sec_);
    SocketStream stream(sock, readTimeout, writeTimeout, bodyLimit_, stopping_);
    bool ok = false;
    for (size_t count = keep_alive_max_count_; count > 0; --count) {
      // The wait is skipped when bytes of a next request are already buffered: the socket may then
      // have nothing more to report, and the request would sit until the keep-alive time ran out.
      if (!stream.HasBuffered() && !WaitSocket(sock, POLLIN, keepAlive, stopping_)) break;
      // The head's time starts once the request's first bytes are there, so idle time between
      // requests is charged to the keep-alive time-out instead.
      stream.BeginHead(Clock::now() + headTimeout_);
      tCloseAfterReply = false;
      bool closed = false;
      // The second argument tells the library that this is the connection's last answer, which is
      // the case on the final allowed request and while stopping.
      ok = process_request(stream, count == 1 || stopping_.load(), closed, nullptr);
      if (stream.HeadExpired()) engine::Log::Info("[DEVSERVER] closing a connection whose request head took too long");
      // After an overrun the position in the byte stream is no longer the start of a request, so
      // the connection cannot be used again.
      if (!ok || closed || stream.Overrun()) break;
      if (tCloseAfterReply) {
        LingerAfterRefusal(sock);
        break;
      }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    // The descriptor number may be given to another connection after the close, so it must not
    // stay behind on this pool thread.
    tSocket = -1;
    return ok;
  }

  // After refusing a body the client may already be sending: closing with its bytes unread
  // would reset the connection and could destroy the answer on its way. The sending side is
  // closed first, and what still arrives is dropped for a short while.
  void LingerAfterRefusal(int sock) const {
    ::shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(1);
    char sink[16384];
    size_t dropped = 0;
    // Bounded in time and in amount: one second or 8 MiB (8 << 20 = 8388608 bytes), whichever
    // comes first. A close by the client or a stop ends it sooner.
    while (Clock::now() < until && dropped < (8u << 20)) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
      if (!WaitSocket(sock, POLLIN, left, stopping_)) break;
      ssize_t n = ::recv(sock, sink, sizeof sink, 0);
      if (n <= 0) break;
      dropped += static_cast<size_t>(n);
    }
  }

  const std::atomic<bool>& stopping_;
  std::chrono::microseconds headTimeout_;
  size_t bodyLimit_;
};

// What a route answers, before faults shape the body.
struct Reply {
  // Send looks at the file member to choose the source: an empty path means that the body is in
  // text.
  int status = 200;
  std::string contentType = "application/json";
  std::string text;  // a body held in memory ...
  fs::path file;     // ... or a file streamed from disk
  // Measured when the route finds the file and later announced as the body's length, so it has to
  // be set together with file.
  uintmax_t fileSize = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string note;  // added to the log line
};

Reply JsonReply(int status, const nlohmann::json& doc, std::string note = {}) {
  Reply reply;
  reply.status = status;
  reply.text = Dump(doc);
  reply.note = std::move(note);
  return reply;
}

// The message reaches both the client and the log. Callers that want more detail in the log
// replace the note afterwards, which leaves the client's text alone.
Reply ErrorReply(int status, const std::string& message) { return JsonReply(status, {{"error", message}}, message); }

// A negative stallAfter or cutAfter switches that fault off, as does a rate of 0. A stall with
// stallSeconds of 0 or less lasts until the client leaves or the server stops.
struct Shape {
  double stallAfter = -1, stallSeconds = 0, rate = 0, cutAfter = -1;
};

}  // namespace

struct DevServer::Impl {
  Options options;
  fs::path contentDir, mailDir, passcodesFile;
  std::atomic<bool> stopping{false};
  // Set just before the accept thread starts and cleared when its loop returns, so Stop does not
  // wait for a loop that has already ended by itself.
  std::atomic<bool> listening{false};
  // Declared after the stopping flag and so destroyed before it, because the server and its
  // streams hold a reference to that flag.
  std::unique_ptr<ConnectionServer> server;
  std::thread thread;
  int port = 0;

  // Each mutex guards the members declared right after it and is mutable where const methods read
  // them. The code here never takes one of them while holding another, so there is no locking
  // order to keep.
  mutable std::mutex faultMutex;
  std::vector<FaultRule> faults;
  mutable std::mutex requestMutex;
  std::vector<RequestRecord> requests;
  mutable std::mutex tokenMutex;
  // Stop does not clear this set, so a token stays valid across a Stop and a new Start of the same
  // object.
  std::unordered_set<std::string> tokens;
  std::mutex mailMutex;
  uint64_t mailSequence = 0;
  FileDigests digests;

  // An address that means "every interface" is of use for listening, not for a URL, so it becomes
  // loopback. An IPv6 address gets brackets because its colons would otherwise run into the port:
  // "fe80::1" becomes "[fe80::1]".
  std::string UrlHost(const std::string& host) const {
    if (host.empty() || host == "0.0.0.0") return "127.0.0.1";
    if (host == "::") return "[::1]";
    if (host.find(':') != std::string::npos) return "[" + host + "]";
    return host;
  }
  std::string BaseUrl() const { return "http://" + UrlHost(options.host) + ":" + std::to_string(port) + "/"; }
  // The address this client reached us on (differs from BaseUrl when listening on every interface).
  std::string BaseUrlFor(const httplib::Request& req) const {
    // With a server on every interface, BaseUrl names loopback, which a client on another device
    // would take for itself. The local address of its own connection is one it can reach.
    const std::string& host = options.host;
    if ((host.empty() || host == "0.0.0.0" || host == "::") && !req.local_addr.empty())
      return "http://" + UrlHost(req.local_addr) + ":" + std::to_string(port) + "/";
    return BaseUrl();
  }

  std::string IssueToken() {
    std::string token = RandomHex(32);
    std::lock_guard lock(tokenMutex);
    tokens.insert(token);
    return token;
  }
  bool ValidToken(const std::string& token) const {
    std::lock_guard lock(tokenMutex);
    return tokens.count(token) > 0;
  }
  bool Authorized(const httplib::Request& req) const {
    const std::string value = req.get_header_value("Authorization");
    // The number 7 is the length of "Bearer ", whose trailing space is part of the prefix.
    return StartsWith(value, "Bearer ") && ValidToken(value.substr(7));
  }

  // The first rule for the path, counted down. A drop on a reused keep-alive connection is not
  // counted: clients (libcurl among them) silently resend a request whose reused connection closed
  // before any answer, so only a drop on a fresh connection reaches the caller.
  std::optional<FaultRule> TakeFault(const std::string& path, const std::string& name, bool reusedConnection) {
    std::lock_guard lock(faultMutex);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
      if (!StartsWith(path, it->pathPrefix)) continue;
      // A rule without a name applies to each request under its path prefix. The first match wins,
      // so a later rule for the same requests waits until the earlier one is used up or cleared.
      if (!it->name.empty() && it->name != name) continue;
      // Copied before the count changes, since erasing the rule below invalidates the iterator.
      FaultRule rule = *it;
      if (rule.drop && reusedConnection) return rule;
      // With times at 2 the first match leaves 1 and the second reaches 0 and removes the rule. A
      // negative count never changes and so lasts until cleared. Rules with 0 are turned away
      // before they are stored, as here they would never run out.
      if (it->times > 0 && --it->times == 0) faults.erase(it);
      return rule;
    }
    return std::nullopt;
  }

  void Record(const httplib::Request& req, const std::string& query, int status) {
    RequestRecord record{req.method, req.path, query, {}, req.body, status};
    for (const auto& [name, value] : req.headers) {
      // The library adds these four entries to the headers itself; the client did not send them,
      // so they are left out of the record.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      record.headers.emplace(name, value);
    }
    std::lock_guard lock(requestMutex);
    requests.push_back(std::move(record));
  }

  void LogLine(const httplib::Request& req, const std::string& query, int status, const std::string& note) {
    std::string target = req.path;
    if (!query.empty()) target += "?" + RedactedQuery(query);
    std::string text = "[DEVSERVER] " + req.method + " " + target + " -> " + std::to_string(status);
    if (!note.empty()) text += " (" + note + ")";
    engine::Log::Info(text);
  }

  bool RefuseOversizedBody(const httplib::Request& req, httplib::Response& res) {
    // A chunked body announces no length. It is let through here and counted by SocketStream as it
    // arrives.
    if (!req.has_header("Content-Length")) return false;
    const std::string announced = req.get_header_value("Content-Length");
    uint64_t length = 0;
    // The whole value must be a number: for "12x" parsing stops before the end, and a value too
    // large for 64 bits sets an error. Both are refused like a length over the limit.
    auto [end, error] = std::from_chars(announced.data(), announced.data() + announced.size(), length);
    if (error == std::errc() && end == announced.data() + announced.size() && length <= options.maxBodyBytes)
      return false;
    const std::string query = RawQuery(req.target);
    Reply reply = ErrorReply(413, "request body too large");
    reply.note = "body of " + announced + " bytes refused unread; the limit is " + std::to_string(options.maxBodyBytes);
    // Only the head has been read at this point, so the recorded body is empty.
    Record(req, query, reply.status);
    LogLine(req, query, reply.status, reply.note);
    res.status = reply.status;
    res.set_header("Connection", "close");
    res.set_content(reply.text, reply.contentType);
    tCloseAfterReply = true;  // the unread body must not be taken for the next request
    return true;
  }

  void Handle(const httplib::Request& req, httplib::Response& res);
  void HandleAdmin(const httplib::Request& req, httplib::Response& res);
  Reply Route(const httplib::Request& req, const std::string& query);
  Reply RemoteConfig(const httplib::Request& req, const std::string& query);
  Reply Session(const httplib::Request& req);
  Reply FileReply(const fs::path& file, const std::string& checksum);
  Reply Media(const Pairs& query);
  Reply Bundle(const httplib::Request& req);
  Reply Showroom(const Pairs& form);
  Reply Passcode(const Pairs& query);
  Reply Mail(const Pairs& form);
  void Send(httplib::Response& res, Reply reply, const Shape& shape);
  bool Pause(Clock::time_point until, bool untilClientLeaves) const;
};

// ---------------------------------------------------------------------------------------------
// Dispatch

void DevServer::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
  const std::string query = RawQuery(req.target);
  // Admin requests come before faults and records. A fault on "/" therefore cannot shut out the
  // request that clears it, and reading the request list does not add to it.
  if (StartsWith(req.path, "/_devserver/")) {
    HandleAdmin(req, res);
    LogLine(req, query, res.status, "");
    return;
  }
  // The old value is tested and then raised: the first request compares 0 and is fresh, the second
  // compares 1 and is reused.
  const bool reused = tConnectionRequests++ > 0;
  std::optional<FaultRule> fault = TakeFault(req.path, RequestedName(req, query), reused);
  if (fault && fault->drop && reused) {
    LogLine(req, query, 0, "fault: closing the reused connection; the drop waits for a fresh one");
    // Shutting the socket makes the client resend on a new connection. The rule was not counted,
    // so it meets that request there; nothing is recorded, as the same request is about to come
    // again.
    if (tSocket >= 0) ::shutdown(tSocket, SHUT_RDWR);
    res.status = 500;
    return;
  }
  if (fault && fault->drop) {
    // Status 0 marks a request that got no answer.
    Record(req, query, 0);
    LogLine(req, query, 0, "fault: connection dropped");
    if (tSocket >= 0) ::shutdown(tSocket, SHUT_RDWR);  // the answer written below goes nowhere
    res.status = 500;
    return;
  }
  Shape shape;
  Reply reply;
  if (fault) shape = Shape{fault->stallAfterBytes, fault->stallSeconds, fault->bytesPerSecond, fault->cutAfterBytes};
  // A fault status replaces the route entirely, so the request has no other effect, such as a
  // stored enquiry. The shape set above still applies to the error body.
  if (fault && fault->status) {
    reply = JsonReply(fault->status, {{"error", "injected fault"}, {"status", fault->status}}, "fault");
    if (fault->status == 429 && fault->retryAfter >= 0)
      reply.headers.emplace_back("Retry-After", std::to_string(fault->retryAfter));
  } else {
    // Caught here and not left to the library's exception handler, so that the failed request is
    // still recorded and can still be shaped.
    try {
      reply = Route(req, query);
    } catch (const std::exception& e) {
      engine::Log::Errorf("[DEVSERVER] {} {} failed: {}", req.method, req.path, e.what());
      reply = ErrorReply(500, "internal error");
    }
    if (fault) reply.note += reply.note.empty() ? "fault: " + ToString(*fault) : "; fault: " + ToString(*fault);
  }
  // Recorded before the body is sent, since the provider runs only after this method has returned.
  // A client that has its answer can thus already find its request in the list.
  Record(req, query, reply.status);
  LogLine(req, query, reply.status, reply.note);
  Send(res, std::move(reply), shape);
}

Reply DevServer::Impl::Route(const httplib::Request& req, const std::string& query) {
  const std::string& path = req.path;
  // HEAD takes the same routes as GET, and the library leaves out the body.
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";
  // Another content type gives no pairs, and the route then answers that its fields are missing.
  auto form = [&] {
    const std::string type = Lower(req.get_header_value("Content-Type"));
    return StartsWith(type, "application/x-www-form-urlencoded") ? ParsePairs(req.body, true) : Pairs{};
  };

  if (path == "/remote-config") return get ? RemoteConfig(req, query) : ErrorReply(405, "method not allowed");
  if (!StartsWith(path, "/api/")) return ErrorReply(404, "not found");
  // Placed before the token check because this is the request by which a client gets its first
  // token.
  if (path == "/api/session/cookie") return get ? Session(req) : ErrorReply(405, "method not allowed");

  // The token is checked before the path is looked up, so without one an unknown path under
  // "/api/" answers 401 and not 404.
  if (!Authorized(req)) {
    Reply reply = ErrorReply(401, "unauthorized");
    reply.headers.emplace_back("WWW-Authenticate", "Bearer");
    reply.note = req.has_header("Authorization") ? "unknown session token" : "no session token";
    return reply;
  }
  if (path == "/api/cars/media" && get) return Media(ParsePairs(query, false));
  if (path == "/api/assets/fetch" && get) return Bundle(req);
  if (path == "/api/showrooms/get" && post) return Showroom(form());
  if (path == "/api/cars/cardata/bind-data" && get) return FileReply(contentDir / "binder.json", "");
  if (path == "/api/passcode/validate" && get) return Passcode(ParsePairs(query, false));
  if (path == "/api/company/send-mail" && post) return Mail(form());
  // A known path with its right method has returned above, so a match here can only mean a wrong
  // method.
  for (const char* known : {"/api/cars/media", "/api/assets/fetch", "/api/showrooms/get", "/api/cars/cardata/bind-data",
                            "/api/passcode/validate", "/api/company/send-mail"})
    if (path == known) return ErrorReply(405, "method not allowed");
  return ErrorReply(404, "not found");
}

// ---------------------------------------------------------------------------------------------
// Routes

// An environment of the configuration service ("?environment=E") is the file remote-config-E.json
// when there is one; every other environment gets the default remote-config.json.
Reply DevServer::Impl::RemoteConfig(const httplib::Request& req, const std::string& query) {
  std::string name = "remote-config.json";
  const Pairs pairs = ParsePairs(query, false);
  // The name becomes part of a file name, so one that could lead out of the folder is ignored and
  // the default document is served.
  if (const std::string* environment = Find(pairs, "environment"); environment && IsPlainName(*environment)) {
    std::error_code ec;
    if (fs::exists(contentDir / ("remote-config-" + *environment + ".json"), ec))
      name = "remote-config-" + *environment + ".json";
  }
  const fs::path file = contentDir / name;
  // Stays an empty object when there is no file, which is then a valid answer without any keys.
  nlohmann::json doc = nlohmann::json::object();
  std::error_code ec;
  if (fs::exists(file, ec)) {
    auto text = ReadFile(file);
    if (!text) return ErrorReply(500, "cannot read " + name);
    // With exceptions off, bad JSON gives a discarded value, which is tested on the next line.
    doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
      engine::Log::Error("[DEVSERVER] " + name + " is not a JSON object");
      return ErrorReply(500, name + " is not a JSON object");
    }
  }
  // The configuration points clients at this server; a document without the key is served as it
  // is (that is how a configuration with no server address looks).
  if (doc.contains("ServerIP")) doc["ServerIP"] = BaseUrlFor(req);
  return JsonReply(200, doc);
}

Reply DevServer::Impl::Session(const httplib::Request& req) {
  std::string previous = "none";
  const std::string old = req.get_header_value("Authorization");
  // The old token only affects the log line: a new one is issued in each case, and an old one
  // stays valid.
  if (!old.empty()) previous = StartsWith(old, "Bearer ") && ValidToken(old.substr(7)) ? "known" : "unknown";
  const std::string token = IssueToken();
  Reply reply = JsonReply(200, nlohmann::json::object());
  // The token travels in a response header; the JSON body is an empty object.
  reply.headers.emplace_back("Authorization", "Bearer " + token);
  reply.note = "session for device-platform " + Quote(req.get_header_value("device-platform")) + ", device-developer " +
               Quote(req.get_header_value("device-developer")) + ", previous token " + previous;
  return reply;
}

Reply DevServer::Impl::FileReply(const fs::path& file, const std::string& checksum) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return ErrorReply(404, "not found");
  uintmax_t size = fs::file_size(file, ec);
  if (ec) return ErrorReply(404, "not found");
  // Lower case on both sides, so a client may send its digest in capitals.
  const std::string wanted = Lower(checksum);
  // Only a well-formed digest can match; "0" (nothing cached) and the like skip reading the file.
  if (wanted.size() == 32 && wanted.find_first_not_of("0123456789abcdef") == std::string::npos) {
    auto digest = digests.Md5(file);
    if (!digest) {
      engine::Log::Errorf("[DEVSERVER] cannot read {}", file.string());
      return ErrorReply(500, "cannot read file");
    }
    // The client's copy is the same as the file, so the answer is a bare 304, for which Send
    // writes no body.
    if (*digest == wanted) {
      Reply reply;
      reply.status = 304;
      reply.note = "unchanged";
      return reply;
    }
  }
  Reply reply;
  reply.file = file;
  reply.fileSize = size;
  reply.contentType = ContentTypeOf(file);
  reply.note = std::to_string(size) + " bytes";
  return reply;
}

Reply DevServer::Impl::Media(const Pairs& query) {
  const std::string* name = Find(query, "name");
  if (!name || name->empty()) return ErrorReply(400, "missing name");
  if (!IsPlainName(*name)) {
    engine::Log::Warningf("[DEVSERVER] refused media name {}", Quote(*name));
    return ErrorReply(400, "invalid name");
  }
  const std::string* checksum = Find(query, "checksum");
  // Without a checksum the empty text fails the digest test in FileReply, and the file is sent in
  // full.
  return FileReply(contentDir / "media" / *name, checksum ? *checksum : "");
}

Reply DevServer::Impl::Bundle(const httplib::Request& req) {
  const std::string name = req.get_header_value("Asset-name");
  const std::string platform = req.get_header_value("Asset-platform");
  const std::string checksum = req.get_header_value("Asset-checksum");
  if (name.empty()) return ErrorReply(400, "missing Asset-name");
  if (!IsPlainName(name) || (!platform.empty() && !IsPlainName(platform))) {
    engine::Log::Warningf("[DEVSERVER] refused bundle {} for platform {}", Quote(name), Quote(platform));
    return ErrorReply(400, "invalid name");
  }
  const fs::path bundles = contentDir / "bundles";
  std::error_code ec;
  // A platform's own bundle wins over the common one. For name "a" and platform "p" the file
  // p/a.glb is tried first, then common/a.glb; without a platform only the latter.
  if (!platform.empty()) {
    fs::path file = bundles / platform / (name + ".glb");
    if (fs::is_regular_file(file, ec)) return FileReply(file, checksum);
  }
  Reply reply = FileReply(bundles / "common" / (name + ".glb"), checksum);
  // Changes the log line only; the client still reads "not found".
  if (reply.status == 404) reply.note = "no bundle " + Quote(name) + " for platform " + Quote(platform);
  return reply;
}

Reply DevServer::Impl::Showroom(const Pairs& form) {
  const std::string* id = Find(form, "showroomId");
  if (!id || id->empty()) return ErrorReply(400, "missing showroomId");
  if (!IsPlainName(*id)) {
    engine::Log::Warningf("[DEVSERVER] refused showroom id {}", Quote(*id));
    return ErrorReply(400, "invalid showroomId");
  }
  Reply reply = FileReply(contentDir / "showrooms" / (*id + ".json"), "");
  if (reply.status == 404) reply.note = "no showroom " + Quote(*id);
  return reply;
}

Reply DevServer::Impl::Passcode(const Pairs& query) {
  const std::string* code = Find(query, "code");
  // The HTTP status is 200 for each outcome of this route, and the verdict is the "code" in the
  // body: 400 for no code, 403 for a refused one, 200 for an accepted one.
  if (!code || code->empty()) return JsonReply(200, {{"code", 400}}, "no code");
  bool accepted = false;
  const fs::path file = passcodesFile.empty() ? contentDir / "passcodes.json" : passcodesFile;
  // The file is read anew for each request, so an edited list takes effect without a restart.
  if (auto text = ReadFile(file)) {
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_object() && doc.contains("codes") && doc["codes"].is_array()) {
      // Codes are typed on a phone keyboard and sent in lower case; compare without regard to case.
      const std::string wanted = Lower(*code);
      for (const auto& item : doc["codes"])
        if (item.is_string() && Lower(item.get<std::string>()) == wanted) accepted = true;
    } else {
      engine::Log::Warning("[DEVSERVER] " + file.filename().string() +
                           " is not {\"codes\": [...]}: no code is accepted");
    }
  } else {
    engine::Log::Warning("[DEVSERVER] no " + file.filename().string() + ": no code is accepted");
  }
  return JsonReply(200, {{"code", accepted ? 200 : 403}}, accepted ? "code accepted" : "code refused");
}

namespace {

// A value that may stand in a mail header: no line breaks or other control characters, so a
// visitor's text can never add headers of its own.
bool HeaderSafe(std::string_view value) {
  // Going through unsigned char keeps the bytes of UTF-8 letters at 0x80 and above, where a signed
  // char would be negative and fail the test. A tab counts as a control character and is refused.
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// The body with every line ending as CRLF, the line ending of mail.
std::string MailLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  // A lone CR, a lone LF and a CRLF pair each become one CRLF: "a\nb\r\nc" turns into
  // "a\r\nb\r\nc\r\n".
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Skips the LF of a pair, which would otherwise add a second, empty line.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  // An empty body also ends up as one CRLF, because the size test comes first.
  if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
  return out;
}

}  // namespace

// Writes its header values as they are, so the caller must have checked them with HeaderSafe, as
// Mail does. Headers for an empty customer or showroom are left out.
std::string EnquiryMail(const Enquiry& enquiry) {
  std::string m;
  m += "From: Vellmora showroom <showroom@vellmora.invalid>\r\n";
  m += "To: Dealer <dealer@vellmora.invalid>\r\n";
  if (!enquiry.customer.empty()) m += "Reply-To: " + enquiry.customer + "\r\n";
  m += "Subject: Enquiry (" + enquiry.type + ")\r\n";
  m += "Date: " + enquiry.date + "\r\n";
  m += "Message-ID: <" + enquiry.messageId + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: text/plain; charset=utf-8\r\n";
  m += "Content-Transfer-Encoding: 8bit\r\n";
  m += "X-Enquiry-Type: " + enquiry.type + "\r\n";
  if (!enquiry.showroomId.empty()) m += "X-Showroom-Id: " + enquiry.showroomId + "\r\n";
  // The empty line ends the headers; whatever follows it is body, so a new header must go above
  // it.
  m += "\r\n";
  m += MailLines(enquiry.body);
  return m;
}

Reply DevServer::Impl::Mail(const Pairs& form) {
  std::string missing;
  // Only presence is required: an empty emailCustomer passes and merely leaves out the Reply-To
  // header. All absent fields are collected, so one answer names them together.
  for (const char* field : {"emailBody", "emailCustomer", "emailType"})
    if (!Find(form, field)) missing += missing.empty() ? field : std::string(", ") + field;
  if (!missing.empty()) return ErrorReply(400, "missing " + missing);
  Enquiry enquiry;
  // These dereferences rely on the loop above, which has returned if any of the three is absent.
  enquiry.body = *Find(form, "emailBody");
  enquiry.customer = *Find(form, "emailCustomer");
  enquiry.type = *Find(form, "emailType");
  if (const std::string* showroom = Find(form, "showroomId")) enquiry.showroomId = *showroom;
  // The fields that become header values must be single plain lines.
  if (!HeaderSafe(enquiry.customer) || !HeaderSafe(enquiry.type) || !HeaderSafe(enquiry.showroomId) ||
      enquiry.customer.size() > 254 || enquiry.type.size() > 64 || enquiry.showroomId.size() > 128) {
    engine::Log::Warning("[DEVSERVER] enquiry refused: a header field holds control characters or is too long");
    return ErrorReply(400, "emailCustomer, emailType and showroomId must be single lines");
  }
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  // The _r form fills a local value; plain gmtime uses a shared buffer that other worker threads
  // could overwrite.
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  enquiry.date = date;

  // Without a mail folder an enquiry is answered and logged, and kept nowhere: the content folder
  // is what the server serves, not where it stores what it receives.
  if (mailDir.empty())
    return JsonReply(200, {{"status", "sent"}}, "enquiry " + enquiry.type + " received, not kept (no mail folder)");
  std::error_code ec;
  fs::create_directories(mailDir, ec);
  // Held to the end of the method, so no two requests can pick the same number between the
  // existence check and the rename.
  std::lock_guard lock(mailMutex);
  fs::path target;
  // The sequence starts again with each server object, so a mail of that name may already be in
  // the folder; the loop then takes the next number. The first tried ends in "-000001".
  do {
    char name[64];
    std::snprintf(name, sizeof name, "enquiry-%s-%06llu", stamp, static_cast<unsigned long long>(++mailSequence));
    enquiry.messageId = std::string(name) + "." + std::to_string(::getpid()) + "@devserver.vellmora.invalid";
    target = mailDir / (std::string(name) + ".eml");
  } while (fs::exists(target, ec));
  // Written beside the target and moved into place, so a reader never sees half a mail.
  const fs::path temp = mailDir / ("." + target.filename().string() + ".tmp");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << EnquiryMail(enquiry);
    out.flush();
    // Closed before the check, because a full disk may show only when the last bytes are written
    // out.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      engine::Log::Errorf("[DEVSERVER] cannot write enquiry into {}", mailDir.string());
      return ErrorReply(500, "cannot store the enquiry");
    }
  }
  // Both names are in the same folder, so the rename is a single step within one file system.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    engine::Log::Errorf("[DEVSERVER] cannot write enquiry into {}", mailDir.string());
    return ErrorReply(500, "cannot store the enquiry");
  }
  return JsonReply(200, {{"status", "sent"}}, "enquiry " + enquiry.type + " -> " + target.filename().string());
}

// ---------------------------------------------------------------------------------------------
// Admin endpoint

namespace {
nlohmann::json ToJson(const FaultRule& rule) {
  return {{"pathPrefix", rule.pathPrefix},
          {"status", rule.status},
          {"times", rule.times},
          {"retryAfter", rule.retryAfter},
          {"stallAfterBytes", rule.stallAfterBytes},
          {"stallSeconds", rule.stallSeconds},
          {"bytesPerSecond", rule.bytesPerSecond},
          {"cutAfterBytes", rule.cutAfterBytes},
          {"drop", rule.drop},
          {"name", rule.name}};
}
}  // namespace

void DevServer::Impl::HandleAdmin(const httplib::Request& req, httplib::Response& res) {
  auto answer = [&](int status, const nlohmann::json& doc) {
    res.status = status;
    res.set_content(Dump(doc), "application/json");
  };
  // Tested before the path, so another machine gets the same refusal for each admin path.
  if (!IsLoopback(req.remote_addr)) {
    engine::Log::Warningf("[DEVSERVER] refused admin request from {}", req.remote_addr);
    return answer(403, {{"error", "the admin endpoint answers loopback clients only"}});
  }
  if (req.path == "/_devserver/faults") {
    if (req.method == "GET") {
      nlohmann::json list = nlohmann::json::array();
      std::lock_guard lock(faultMutex);
      for (const auto& rule : faults) list.push_back(ToJson(rule));
      return answer(200, list);
    }
    if (req.method == "POST") {
      std::string error;
      // The whole body is parsed before anything is stored, so an error in one rule leaves the
      // active faults as they were.
      auto rules = ParseFaultRules(req.body, &error);
      if (!rules) {
        engine::Log::Warningf("[DEVSERVER] refused faults: {}", error);
        return answer(400, {{"error", error}});
      }
      size_t added = 0;
      for (auto& rule : *rules) {
        if (rule.times == 0) continue;
        // Logged before the move below, which may leave the rule's strings empty.
        engine::Log::Infof("[DEVSERVER] fault on: {}", ToString(rule));
        std::lock_guard lock(faultMutex);
        faults.push_back(std::move(rule));
        ++added;
      }
      return answer(200, {{"added", added}});
    }
    if (req.method == "DELETE") {
      std::lock_guard lock(faultMutex);
      faults.clear();
      return answer(200, {{"cleared", true}});
    }
    return answer(405, {{"error", "method not allowed"}});
  }
  if (req.path == "/_devserver/requests") {
    if (req.method == "GET") {
      nlohmann::json list = nlohmann::json::array();
      std::lock_guard lock(requestMutex);
      for (const auto& r : requests) {
        nlohmann::json headers = nlohmann::json::object();
        // The record keeps the real token for callers in the process, and only this listing masks
        // it. Headers that repeat a name collapse into one entry with the last value, as a JSON
        // object holds a name once.
        for (const auto& [name, value] : r.headers)
          headers[name] = Lower(name) == "authorization" ? std::string("***") : value;
        list.push_back({{"method", r.method},
                        {"path", r.path},
                        {"query", RedactedQuery(r.query)},
                        {"headers", headers},
                        {"status", r.status},
                        {"bodyBytes", r.body.size()}});
      }
      return answer(200, list);
    }
    if (req.method == "DELETE") {
      std::lock_guard lock(requestMutex);
      requests.clear();
      return answer(200, {{"cleared", true}});
    }
    return answer(405, {{"error", "method not allowed"}});
  }
  answer(404, {{"error", "not found"}});
}

// ---------------------------------------------------------------------------------------------
// Bodies

// Sleeps until the time point; false when the server stops or, when asked, the client leaves.
bool DevServer::Impl::Pause(Clock::time_point until, bool untilClientLeaves) const {
  for (;;) {
    // Works on the thread-local socket, so it must run on the thread serving the connection. The
    // check comes before the time, so a client that has left gives false even when the moment has
    // passed.
    if (stopping.load() || !PeerAlive(tSocket)) return false;
    auto now = Clock::now();
    if (!untilClientLeaves && now >= until) return true;
    auto step = std::chrono::milliseconds(10);
    // With 3.4 ms left the step is 3 + 1 = 4 ms. The added millisecond keeps a remainder below one
    // from rounding to a sleep of zero and a busy loop. A wait for the client to leave has no end
    // time and keeps the 10 ms step.
    if (!untilClientLeaves)
      step = std::min(
          step, std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + std::chrono::milliseconds(1));
    std::this_thread::sleep_for(step);
  }
}

void DevServer::Impl::Send(httplib::Response& res, Reply reply, const Shape& shape) {
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  // These statuses carry no body by the rules of HTTP, so not even an empty one is set.
  const bool noBody = reply.status == 304 || reply.status == 204 || reply.status < 200;
  const uintmax_t bodyLength = reply.file.empty() ? reply.text.size() : reply.fileSize;
  if (noBody || bodyLength == 0) {
    // Nothing to stall in: a stall then holds back the whole answer.
    if (shape.stallAfter >= 0) {
      engine::Log::Info("[DEVSERVER] stalling before an answer without body");
      const bool forever = shape.stallSeconds <= 0;
      Pause(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(forever ? 0.0 : shape.stallSeconds)),
            forever);
    }
    if (!noBody) res.set_content("", reply.contentType);
    return;
  }

  // Held by shared pointer because the library may copy the provider: all copies then share one
  // file handle and one count of bytes sent, and the file is closed when the last copy goes.
  struct State {
    std::string text;
    fs::path file;
    std::FILE* in = nullptr;
    uintmax_t position = 0;
    std::vector<char> buffer;
    uint64_t sent = 0;
    bool started = false, stalled = false;
    Clock::time_point start;
    ~State() {
      if (in) std::fclose(in);
    }
  };
  auto state = std::make_shared<State>();
  state->text = std::move(reply.text);
  state->file = std::move(reply.file);

  // Every body goes through this provider, so the faults that shape bodies act on all of them
  // and big files are streamed from disk with their length announced.
  auto provider = [this, state, shape](size_t offset, size_t length, httplib::DataSink& sink) -> bool {
    State& s = *state;
    if (stopping.load()) return false;
    if (!s.started) {
      s.started = true;
      s.start = Clock::now();
    }
    // The library calls again until the announced length is reached, so each call may send less
    // than it was asked for.
    size_t want = std::min(length, kChunk);
    if (shape.stallAfter >= 0 && !s.stalled) {
      const auto at = static_cast<uint64_t>(shape.stallAfter);
      if (s.sent >= at) {
        s.stalled = true;
        engine::Log::Infof("[DEVSERVER] stalling after {} bytes", s.sent);
        const bool forever = shape.stallSeconds <= 0;
        auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(forever ? 0.0 : shape.stallSeconds));
        if (!Pause(until, forever)) return false;
      } else {
        // Shortened to end exactly at the stall point. With stallAfter at 100000 the first call
        // sends 100000 bytes in place of 262144, and the second one stalls.
        want = std::min<uint64_t>(want, at - s.sent);
      }
    }
    if (shape.cutAfter >= 0) {
      const auto at = static_cast<uint64_t>(shape.cutAfter);
      if (s.sent >= at) {
        engine::Log::Infof("[DEVSERVER] cutting the body after {} bytes", s.sent);
        // Returning false ends the connection with the announced length unmet, which the client
        // sees as a broken transfer.
        return false;
      }
      want = std::min<uint64_t>(want, at - s.sent);
    }
    if (shape.rate > 0) {
      // Pieces of about a twentieth of a second: 100000 bytes per second gives 5000 at a time. The
      // minimum of 1 keeps a rate below 20 moving.
      want = std::min<size_t>(want, std::max<size_t>(1, static_cast<size_t>(shape.rate / 20)));
      // The due time is counted from the start for all bytes so far, so small delays do not add
      // up. At 100000 per second the second piece of 5000 is due at 10000 / 100000 = 0.1 s.
      auto due = s.start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(static_cast<double>(s.sent + want) / shape.rate));
      if (!Pause(due, false)) return false;
    }
    const char* data = nullptr;
    size_t n = 0;
    if (s.file.empty()) {
      if (offset >= s.text.size()) return false;
      data = s.text.data() + offset;
      n = std::min(want, s.text.size() - offset);
    } else {
      if (!s.in) {
        s.in = std::fopen(s.file.c_str(), "rb");
        if (!s.in) {
          engine::Log::Errorf("[DEVSERVER] cannot open {}", s.file.string());
          return false;
        }
      }
      // Seeks only when the requested offset is not where the last read ended, for instance when
      // the client asks for a range.
      if (s.position != offset) {
        if (fseeko(s.in, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        s.position = offset;
      }
      s.buffer.resize(kChunk);
      n = std::fread(s.buffer.data(), 1, want, s.in);
      s.position += n;
      // The length has already been announced, so a file that has become shorter can only end the
      // connection.
      if (n == 0) {
        engine::Log::Errorf("[DEVSERVER] {} ended early (changed while it was sent?)", s.file.string());
        return false;
      }
      data = s.buffer.data();
    }
    if (!sink.write(data, n)) return false;
    s.sent += n;
    return true;
  };
  res.set_content_provider(static_cast<size_t>(bodyLength), reply.contentType, std::move(provider));
}

// ---------------------------------------------------------------------------------------------
// DevServer

DevServer::DevServer(Options options) : impl_(std::make_unique<Impl>()) {
  // The options are moved in first, and the paths are then copied from their new place, as the
  // parameter no longer holds them.
  impl_->options = std::move(options);
  impl_->contentDir = impl_->options.contentDir;
  impl_->mailDir = impl_->options.mailDir;
  impl_->passcodesFile = impl_->options.passcodesFile;
}

// The accept thread and the handlers refer to Impl, so they must have ended before impl_ is
// destroyed.
DevServer::~DevServer() { Stop(); }

bool DevServer::Start() {
  Impl& m = *impl_;
  if (m.server) return true;
  std::error_code ec;
  if (m.contentDir.empty() || !fs::is_directory(m.contentDir, ec)) {
    engine::Log::Errorf("[DEVSERVER] content folder not found: {}", m.contentDir.string());
    return false;
  }
  // Set back here so that the object can be started again after a Stop.
  m.stopping = false;
  m.listening = false;
  // The lower bound of a millisecond keeps a zero or negative setting from putting the deadline in
  // the past for every request.
  const auto headTimeout = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::duration<double>(std::max(0.001, m.options.headTimeoutSeconds)));
  auto server = std::make_unique<ConnectionServer>(m.stopping, headTimeout, m.options.maxBodyBytes);
  auto handler = [&m](const httplib::Request& req, httplib::Response& res) { m.Handle(req, res); };
  // Runs once the head is read and before any of the body: an announced body over the limit is
  // answered at once and never read.
  server->set_pre_routing_handler([&m](const httplib::Request& req, httplib::Response& res) {
    return m.RefuseOversizedBody(req, res) ? httplib::Server::HandlerResponse::Handled
                                           : httplib::Server::HandlerResponse::Unhandled;
  });
  // A client that waits for "100 Continue" before sending its body hears the refusal instead.
  server->set_expect_100_continue_handler([&m](const httplib::Request& req, httplib::Response& res) {
    return m.RefuseOversizedBody(req, res) ? 413 : 100;
  });
  // One handler takes every path, and Route tells them apart. Methods it does not serve are
  // registered too, so they also pass through faults, records and the log.
  server->Get(".*", handler);
  server->Post(".*", handler);
  server->Put(".*", handler);
  server->Delete(".*", handler);
  server->Patch(".*", handler);
  server->Options(".*", handler);
  server->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
    engine::Log::Errorf("[DEVSERVER] {} {} failed", req.method, req.path);
    res.status = 500;
  });
  // Plain address reuse: a second server on a taken port must fail rather than share it.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(1000);
  server->set_keep_alive_timeout(5);
  // A connection holds its thread until it closes, stalls and idle keep-alive time included, so 32
  // connections are served at once and further ones wait.
  server->new_task_queue = [] { return new httplib::ThreadPool(32); };

  int port = -1;
  // Port 0 lets the system choose a free one, and the call returns its number.
  if (m.options.port == 0) port = server->bind_to_any_port(m.options.host);
  else if (server->bind_to_port(m.options.host, m.options.port)) port = m.options.port;
  // On failure the local server is dropped and m.server stays empty, so Start can be tried again.
  if (port <= 0) {
    engine::Log::Errorf("[DEVSERVER] cannot listen on {}:{} (port taken or address unavailable)", m.options.host,
                        m.options.port);
    return false;
  }
  server->WidenListenQueue(SOMAXCONN);
  m.port = port;
  // Port, server and flag are set before the thread starts, because the thread uses the server at
  // once and a first request may need the port for its URL.
  m.server = std::move(server);
  m.listening = true;
  m.thread = std::thread([&m] {
    m.server->listen_after_bind();
    m.listening = false;
  });
  engine::Log::Infof("[DEVSERVER] serving {} at {}", m.contentDir.string(), m.BaseUrl());
  return true;
}

void DevServer::Stop() {
  Impl& m = *impl_;
  if (!m.server) return;
  // Raised before the server is stopped, so that waits on sockets and stalled bodies end;
  // otherwise the join below could last as long as a stall.
  m.stopping = true;
  // stop() does nothing until the accept loop runs: wait for it, then stop it once.
  while (m.listening.load()) {
    if (m.server->is_running()) {
      m.server->stop();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (m.thread.joinable()) m.thread.join();
  // An empty pointer marks the object as stopped: Start may then build a new server, and a second
  // Stop returns early.
  m.server.reset();
  engine::Log::Infof("[DEVSERVER] stopped {}", m.BaseUrl());
}

// Keeps the last bound port after Stop, and is 0 until a first Start has succeeded.
int DevServer::Port() const { return impl_->port; }
std::string DevServer::BaseUrl() const { return impl_->BaseUrl(); }

void DevServer::AddFault(FaultRule rule) {
  // The paths compared begin with a slash, so "api" becomes "/api"; an empty prefix becomes "/"
  // and matches each of them.
  if (rule.pathPrefix.empty() || rule.pathPrefix.front() != '/') rule.pathPrefix.insert(rule.pathPrefix.begin(), '/');
  if (rule.times == 0) return;
  engine::Log::Infof("[DEVSERVER] fault on: {}", ToString(rule));
  std::lock_guard lock(impl_->faultMutex);
  impl_->faults.push_back(std::move(rule));
}

void DevServer::ClearFaults() {
  std::lock_guard lock(impl_->faultMutex);
  impl_->faults.clear();
}

std::vector<FaultRule> DevServer::Faults() const {
  // The list is copied under the lock, so the caller can walk through it while requests go on
  // changing the original.
  std::lock_guard lock(impl_->faultMutex);
  return impl_->faults;
}

std::vector<RequestRecord> DevServer::Requests() const {
  std::lock_guard lock(impl_->requestMutex);
  return impl_->requests;
}

void DevServer::ClearRequests() {
  std::lock_guard lock(impl_->requestMutex);
  impl_->requests.clear();
}

// Gives out a token that the "/api/" routes accept just like one from the session route, without a
// request being made.
std::string DevServer::IssueToken() { return impl_->IssueToken(); }

}  // namespace devserver
