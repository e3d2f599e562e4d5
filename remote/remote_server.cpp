#include "remote/remote_server.h"

#include <civetweb.h>

#include <QMetaObject>
#include <atomic>
#include <map>
#include <mutex>

#include "remote/remote_gate.h"
#include "platform/thread_inbox.h"
#include "remote/remote_rate.h"

namespace {

// Events waiting for the user-interface thread: joins and leaves are always
// kept; messages beyond this many (32 pages at their rate limit for a
// quarter of a second) are counted and dropped.
constexpr std::size_t kInboxCapacity = 4096;

// civetweb's settings: see the header for what each limit is for.
constexpr const char* kWorkerThreads = "48";  // every page holds one, plus page loads
constexpr const char* kRequestTimeoutMs = "10000";
constexpr const char* kSocketTimeoutMs = "5000";  // a ping after 5 s of silence
constexpr const char* kRequestHeadLimit = "16384";

// The headers of every answer: no framing, no sniffing, no referrer, no cache.
constexpr const char* kFixedHeaders[][2] = {
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
    {"X-Frame-Options", "DENY"},
};
constexpr const char* kRefusalPolicy = "default-src 'none'; frame-ancestors 'none'";

std::once_flag GLibraryStarted;

}  // namespace

// What the server's threads see of a page, for the user-interface thread.
struct TRemoteEvent {
  enum class TKind { Joined, Message, Left };
  TKind Kind = TKind::Message;
  int Client = 0;
  std::string Text;  // Message
};

// One page's connection, from its handshake to its close.
struct TRemoteConnection {
  int Id = 0;
  mg_connection* Connection = nullptr;
  TRemoteRate Rate;
  bool Closing = false;  // a close frame went out (civetweb's thread only)
  // Set on the user-interface thread when it has been told of the page:
  // broadcasts reach a page only after what it was sent on joining.
  std::atomic<bool> Welcomed{false};
  std::unique_ptr<TRemoteOutbox> Outbox;
};

struct TRemoteServerCore {
  mg_context* Context = nullptr;
  TRemoteEndpoint Endpoint;
  int Port = 0;
  std::string Token;
  TRemotePage Page;
  std::unique_ptr<platform::TThreadInbox<TRemoteEvent>> Inbox;

  mutable std::mutex Lock;  // Connections
  std::map<int, std::shared_ptr<TRemoteConnection>> Connections;
  std::atomic<int> Reserved{0};  // pages between their handshake and their close
  std::atomic<int> NextId{1};

  std::shared_ptr<TRemoteConnection> Find(int Id) const {
    std::lock_guard lock(Lock);
    const auto found = Connections.find(Id);
    return found == Connections.end() ? nullptr : found->second;
  }
};

namespace {

TRemoteServerCore& ImplOf(const mg_connection* Connection) {
  return *static_cast<TRemoteServerCore*>(mg_get_user_data(mg_get_context(Connection)));
}

std::string_view HeaderOf(mg_connection* Connection, const char* Name, bool* Present = nullptr) {
  const char* value = mg_get_header(Connection, Name);
  if (Present != nullptr) *Present = value != nullptr;
  return value == nullptr ? std::string_view() : std::string_view(value);
}

const char* ReasonOf(int Status) {
  switch (Status) {
    case 200:
      return "OK";
    case 403:
      return "Forbidden";
    case 421:
      return "Misdirected Request";
    case 503:
      return "Service Unavailable";
    default:
      return "Not Found";
  }
}

// The whole answer, written here: civetweb's own response calls refuse a
// request that asked for an upgrade, and every answer carries the same
// headers and closes the connection.
void Reply(mg_connection* Connection, int Status, const char* ContentType, const std::string& Policy,
           std::string_view Body) {
  std::string head = "HTTP/1.1 " + std::to_string(Status) + " " + ReasonOf(Status) + "\r\n";
  head += "Content-Type: " + std::string(ContentType) + "\r\n";
  head += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
  head += "Content-Security-Policy: " + Policy + "\r\n";
  for (const auto& header : kFixedHeaders) head += std::string(header[0]) + ": " + header[1] + "\r\n";
  head += "Connection: close\r\n\r\n";
  head.append(Body);
  mg_write(Connection, head.data(), head.size());
}

void Refuse(mg_connection* Connection, int Status) {
  std::string text = std::to_string(Status) + " " + ReasonOf(Status) + "\n";
  if (Status == 503) text += "Too many pages are open on this mixer.\n";
  Reply(Connection, Status, "text/plain; charset=utf-8", kRefusalPolicy, text);
}

// Every request comes here first; a WebSocket that passes goes on to
// civetweb's handshake (0), everything else is answered here (its status).
int BeginRequest(mg_connection* Connection) {
  TRemoteServerCore& impl = ImplOf(Connection);
  const mg_request_info* info = mg_get_request_info(Connection);
  TRemoteRequest request;
  request.Method = info->request_method != nullptr ? info->request_method : "";
  std::string_view target = info->request_uri != nullptr ? info->request_uri : "";
  request.Path = target.substr(0, target.find('?'));
  request.Query = info->query_string != nullptr ? info->query_string : "";
  request.Host = HeaderOf(Connection, "Host");
  request.Origin = HeaderOf(Connection, "Origin", &request.HasOrigin);
  request.Upgrade = HeaderOf(Connection, "Upgrade");
  const TRemoteVerdict verdict = JudgeRemoteRequest(request, impl.Endpoint, impl.Port, impl.Token);
  switch (verdict.Kind) {
    case TRemoteVerdict::TKind::Page:
      Reply(Connection, 200, "text/html; charset=utf-8", impl.Page.ContentSecurityPolicy, impl.Page.Html);
      return 200;
    case TRemoteVerdict::TKind::WebSocket:
      if (impl.Reserved.load() >= kRemoteClientLimit) {
        Refuse(Connection, 503);
        return 503;
      }
      return 0;
    case TRemoteVerdict::TKind::Refuse:
      break;
  }
  Refuse(Connection, verdict.Status);
  return verdict.Status;
}

// The last check before the handshake: a place among the pages.
int ConnectSocket(const mg_connection* Connection, void*) {
  TRemoteServerCore& impl = ImplOf(Connection);
  if (impl.Reserved.fetch_add(1) >= kRemoteClientLimit) {
    impl.Reserved.fetch_sub(1);
    return 1;
  }
  return 0;
}

void SendClose(mg_connection* Connection, int Code) {
  const char payload[2] = {static_cast<char>((Code >> 8) & 0xFF), static_cast<char>(Code & 0xFF)};
  mg_websocket_write(Connection, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, payload, sizeof payload);
}

void SocketReady(mg_connection* Connection, void*) {
  TRemoteServerCore& impl = ImplOf(Connection);
  auto page = std::make_shared<TRemoteConnection>();
  page->Id = impl.NextId.fetch_add(1);
  page->Connection = Connection;
  page->Outbox = std::make_unique<TRemoteOutbox>(
      [Connection](const std::string& Text) {
        return mg_websocket_write(Connection, MG_WEBSOCKET_OPCODE_TEXT, Text.data(), Text.size()) > 0;
      },
      [Connection](int Code) { SendClose(Connection, Code); });
  mg_set_user_connection_data(Connection, page.get());
  {
    std::lock_guard lock(impl.Lock);
    impl.Connections[page->Id] = page;
  }
  impl.Inbox->PostAlways({TRemoteEvent::TKind::Joined, page->Id, {}});
}

// Closes Page from civetweb's thread: a close frame with Code now (civetweb
// orders it with the outbox's writes), and 0 so that civetweb ends the
// connection; what the outbox still held is discarded when it closes.
int CloseFromHere(TRemoteConnection& Page, int Code) {
  Page.Closing = true;
  SendClose(Page.Connection, Code);
  return 0;
}

int SocketData(mg_connection* Connection, int Bits, char* Data, std::size_t Size, void*) {
  auto* page = static_cast<TRemoteConnection*>(mg_get_user_connection_data(Connection));
  if (page == nullptr) return 0;
  const int opcode = Bits & 0x0F;
  const bool final = (Bits & 0x80) != 0;
  if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE) return 0;
  if (opcode == MG_WEBSOCKET_OPCODE_PONG || opcode == MG_WEBSOCKET_OPCODE_PING) return 1;
  if (page->Closing || page->Outbox->Finished()) return 0;
  if (!page->Rate.Take()) return CloseFromHere(*page, kClosePolicy);
  if (opcode != MG_WEBSOCKET_OPCODE_TEXT || !final) return CloseFromHere(*page, kCloseUnsupportedData);
  if (Size > kRemoteMessageLimit) return CloseFromHere(*page, kCloseTooBig);
  ImplOf(Connection).Inbox->Post({TRemoteEvent::TKind::Message, page->Id, std::string(Data, Size)});
  return 1;
}

void SocketClosed(const mg_connection* Connection, void*) {
  TRemoteServerCore& impl = ImplOf(Connection);
  auto* page = static_cast<TRemoteConnection*>(mg_get_user_connection_data(Connection));
  impl.Reserved.fetch_sub(1);
  if (page == nullptr) return;
  std::shared_ptr<TRemoteConnection> kept;
  {
    std::lock_guard lock(impl.Lock);
    const auto found = impl.Connections.find(page->Id);
    if (found != impl.Connections.end()) {
      kept = std::move(found->second);
      impl.Connections.erase(found);
    }
  }
  mg_set_user_connection_data(Connection, nullptr);
  if (kept == nullptr) return;
  const int id = kept->Id;
  // The outbox's thread ends here, before civetweb frees the connection; a
  // Send that found the page just before it left only finds it stopped.
  kept->Outbox->Stop();
  impl.Inbox->PostAlways({TRemoteEvent::TKind::Left, id, {}});
}

int LogMessage(const mg_connection*, const char*) { return 1; }  // nothing on the terminal

}  // namespace

TRemoteServer::TRemoteServer(QObject* Parent) : QObject(Parent), FImpl(std::make_unique<TRemoteServerCore>()) {
  FImpl->Inbox = std::make_unique<platform::TThreadInbox<TRemoteEvent>>(
      kInboxCapacity, [this] { QMetaObject::invokeMethod(this, [this] { TakeEvents(); }, Qt::QueuedConnection); });
}

TRemoteServer::~TRemoteServer() { Stop(); }

bool TRemoteServer::Start(const TRemoteEndpoint& Endpoint, const std::string& Token, TRemotePage Page,
                          QString& Error) {
  Stop();
  std::call_once(GLibraryStarted, [] { mg_init_library(0); });
  FImpl->Endpoint = Endpoint;
  FImpl->Token = Token;
  FImpl->Page = std::move(Page);
  FImpl->Port = Endpoint.Port;

  const std::string listening = Endpoint.HostAndPort();
  const char* options[] = {"listening_ports", listening.c_str(),
                           "num_threads", kWorkerThreads,
                           "request_timeout_ms", kRequestTimeoutMs,
                           "websocket_timeout_ms", kSocketTimeoutMs,
                           "enable_websocket_ping_pong", "yes",
                           "max_request_size", kRequestHeadLimit,
                           "tcp_nodelay", "1",
                           "enable_keep_alive", "no",
                           "enable_directory_listing", "no",
                           nullptr};
  mg_callbacks callbacks{};
  callbacks.begin_request = BeginRequest;
  callbacks.log_message = LogMessage;
  mg_init_data init{};
  init.callbacks = &callbacks;
  init.user_data = FImpl.get();
  init.configuration_options = options;
  char text[256] = {};
  unsigned code = 0;
  mg_error_data error{&code, text, sizeof text};
  FImpl->Context = mg_start2(&init, &error);
  if (FImpl->Context == nullptr) {
    Error = tr("The web page cannot be served on %1: %2")
                .arg(QString::fromStdString(listening), text[0] != 0 ? QString::fromLocal8Bit(text) : tr("unknown error"));
    return false;
  }
  mg_server_port ports[1] = {};
  if (mg_get_server_ports(FImpl->Context, 1, ports) == 1) FImpl->Port = ports[0].port;
  mg_set_websocket_handler(FImpl->Context, std::string(kRemoteSocketPath).c_str(), ConnectSocket, SocketReady,
                           SocketData, SocketClosed, nullptr);
  return true;
}

void TRemoteServer::Stop() {
  if (FImpl->Context == nullptr) return;
  mg_stop(FImpl->Context);  // ends every connection; the close handlers run meanwhile
  FImpl->Context = nullptr;
  FImpl->Port = 0;
  FImpl->Inbox->TakeAll();
}

bool TRemoteServer::IsRunning() const { return FImpl->Context != nullptr; }

int TRemoteServer::Port() const { return FImpl->Context != nullptr ? FImpl->Port : 0; }

QString TRemoteServer::PageAddress() const {
  if (!IsRunning()) return {};
  return QStringLiteral("http://%1/#token=%2")
      .arg(QString::fromStdString(FImpl->Endpoint.HostAndPort(FImpl->Port)), QString::fromStdString(FImpl->Token));
}

void TRemoteServer::Send(int Client, const TText& Text) {
  if (auto page = FImpl->Find(Client)) page->Outbox->Push(Text);
}

void TRemoteServer::Broadcast(const TText& Text) {
  std::lock_guard lock(FImpl->Lock);
  for (auto& [id, page] : FImpl->Connections) {
    if (page->Welcomed) page->Outbox->Push(Text);
  }
}

void TRemoteServer::Close(int Client, int Code) {
  if (auto page = FImpl->Find(Client)) page->Outbox->Close(Code);
}

int TRemoteServer::ClientCount() const {
  std::lock_guard lock(FImpl->Lock);
  return static_cast<int>(FImpl->Connections.size());
}

std::uint64_t TRemoteServer::DroppedMessages() const { return FImpl->Inbox->Dropped(); }

void TRemoteServer::TakeEvents() {
  for (TRemoteEvent& event : FImpl->Inbox->TakeAll()) {
    switch (event.Kind) {
      case TRemoteEvent::TKind::Joined:
        if (auto page = FImpl->Find(event.Client)) page->Welcomed = true;
        emit Joined(event.Client);
        break;
      case TRemoteEvent::TKind::Message:
        emit Received(event.Client, event.Text);
        break;
      case TRemoteEvent::TKind::Left:
        emit Left(event.Client);
        break;
    }
  }
}
