// One browser connection before it becomes a game: requests are read with
// bounded headers and bodies and a deadline for each, answered from the
// page's files and the sign-in forms, or turned into a player's WebSocket
// once the origin and the session cookie are right. Until then it may be
// told to give way to a newer connection (see ConnectionLimits). It runs
// on its relay thread and asks the host's for sessions and sign-ins.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/post.hpp>

#include "host.h"
#include "log.h"
#include "routes.h"

namespace serve {

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  // `fromProxy`: the peer is the host's reverse proxy, and each request names its visitor.
  HttpConnection(Host& host, boost::asio::ip::tcp::socket socket, const boost::asio::ip::address& peer, bool fromProxy);
  void start(ConnectionLimits::Place place);
  // What the connection limits call to tell this connection to give way.
  std::function<void()> giveWayCall();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  void read();
  void headerRead(boost::beast::error_code error);
  void received(boost::beast::error_code error);
  void failed(boost::beast::error_code error);
  bool nameVisitor(const boost::beast::http::request_header<>& header);
  void giveWay();
  void answer(const Request& request);
  void answerForm(const Request& request);
  void openGame(Request request);
  // The pages and routes where players meet (routes.h, meeting_routes.cpp);
  // false when the request is for none of them.
  bool answerMeeting(const Request& request);
  bool answerMeetingForm(const Request& request);
  void openWatch(Request request, const Route& route);
  void sendPage(std::string_view path, bool head);
  void sendFile(const std::filesystem::path& file, std::string_view downloadName, bool head);
  // Runs `ask` on the host's thread, then `then` with its answer on this
  // connection's. A database that fails meanwhile fails this request alone.
  template <typename Ask, typename Then>
  void askHost(Ask ask, Then then);
  void send(Response response, bool close = false);
  Response reply(int status, std::string text, std::string_view contentType = "text/plain; charset=utf-8") const;
  Response json(std::string body) const { return reply(200, std::move(body), "application/json; charset=utf-8"); }
  std::string_view sessionToken(const Request& request) const;
  // Whether the request comes from the host's own page (see OriginPolicy).
  bool fromOwnPage(const Request& request) const;

  Host& host_;
  boost::beast::tcp_stream stream_;
  boost::asio::any_io_executor executor_;  // its relay thread's
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  ConnectionLimits::Place place_;
  std::string address_;  // the visitor's
  bool fromProxy_;
  bool inGame_ = false;  // the stream went to the player's WebSocket
  unsigned version_ = 11;
  bool keepAlive_ = false;
  int requests_ = 0;
};

template <typename Ask, typename Then>
void HttpConnection::askHost(Ask ask, Then then) {
  boost::asio::post(host_.io(), [self = shared_from_this(), ask = std::move(ask), then = std::move(then)]() mutable {
    std::optional<decltype(ask(self->host_))> answer;
    try {
      answer = ask(self->host_);
    } catch (const std::exception& failure) {
      logLine(std::string("a request failed: ") + failure.what());
    }
    boost::asio::post(self->executor_, [self, answer = std::move(answer), then = std::move(then)]() mutable {
      if (!answer) return self->send(self->reply(500, "The host could not answer just now; its log tells why."), true);
      then(*answer);
    });
  });
}

}  // namespace serve
