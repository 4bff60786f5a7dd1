#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorrel::testing {

// An HTTP server on 127.0.0.1 at a port the system picks, for transport tests without a network.
// It serves one connection at a time: reads one request (head and Content-Length body), records
// it, then writes `reply` and closes; with `silent` it answers nothing and keeps the connection
// open until the server stops.
class LoopbackHttpServer {
 public:
  struct Request {
    std::string head;  // request line and headers
    std::string body;
  };

  LoopbackHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "the loopback server could not listen";
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttpServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void setReply(std::string reply) {
    const std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
    silent_ = false;
  }
  void setSilent() {
    const std::lock_guard lock(mutex_);
    silent_ = true;
  }
  std::vector<Request> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

  // A reply of `status` with extra header lines (each ending "\r\n").
  static std::string reply(int status, const std::string& headers = {}) {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + headers +
           "Content-Length: 2\r\nConnection: close\r\n\r\nok";
  }

 private:
  // Waits up to a tenth of a second for `fd` to be readable, so the loop notices a stop.
  static bool readable(int fd) {
    pollfd poll{fd, POLLIN, 0};
    return ::poll(&poll, 1, 100) > 0;
  }

  void serve() {
    while (!stopping_) {
      if (!readable(listener_)) {
        continue;
      }
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) {
        handle(connection);
        ::close(connection);
      }
    }
  }

  void handle(int connection) {
    Request request;
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[65536];
    while (!stopping_) {
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength) {
        break;
      }
      if (!readable(connection)) {
        continue;
      }
      const ssize_t count = ::read(connection, buffer, sizeof buffer);
      if (count <= 0) {
        return;
      }
      data.append(buffer, static_cast<std::size_t>(count));
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        const std::size_t field = data.find("Content-Length: ");
        if (field != std::string::npos && field < headEnd) {
          bodyLength = std::stoul(data.substr(field + 16));
        }
      }
    }
    if (headEnd == std::string::npos) {
      return;
    }
    request.head = data.substr(0, headEnd);
    request.body = data.substr(headEnd + 4, bodyLength);
    std::string reply;
    bool silent = false;
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back(std::move(request));
      reply = reply_;
      silent = silent_;
    }
    while (silent && !stopping_) {
      if (readable(connection) && ::read(connection, buffer, sizeof buffer) <= 0) {
        return;  // the client gave up
      }
    }
    if (!silent) {
      (void)!::write(connection, reply.data(), reply.size());
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::string reply_ = reply(200);
  bool silent_ = false;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace quorrel::testing
