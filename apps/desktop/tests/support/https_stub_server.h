// Test-only HTTPS server on 127.0.0.1 with a certificate made for the test run (OpenSSL in-process).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qm::testing {

/// What the stub answers for one path. `stall` accepts the request and never answers.
struct StubResponse {
  // Goes into the status line as it is; with 204 the body and the content type below are left out
  // of the answer.
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  bool stall = false;
};

/// A request the stub received.
struct StubRequest {
  std::string path;
  std::map<std::string, std::string> headers;  ///< names in lower case
};

/// A self-signed certificate for 127.0.0.1 and its key, written as a PEM file for the client's trust.
class TestCertificate {
 public:
  TestCertificate() {
    key_.reset(EVP_EC_gen("P-256"));
    if (!key_) throw std::runtime_error("key generation failed");
    cert_.reset(X509_new());
    // The field counts from zero, so 2 means X.509 version 3, the version that may carry the
    // extensions added below.
    X509_set_version(cert_.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_.get()), 1);
    // Valid from an hour ago until a day from now, so a small clock difference does not reject it.
    X509_gmtime_adj(X509_getm_notBefore(cert_.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert_.get()), 86400);
    X509_set_pubkey(cert_.get(), key_.get());
    X509_NAME* name = X509_get_subject_name(cert_.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equals subject and the key signs its own certificate, which is what makes it
    // self-signed.
    X509_set_issuer_name(cert_.get(), name);
    // Clients that connect to a bare IP address match it against an IP entry here, not against the
    // common name.
    add_ext(NID_subject_alt_name, "IP:127.0.0.1");
    // Lets this one certificate serve both as the server's own and as the authority a client loads
    // from the PEM file.
    add_ext(NID_basic_constraints, "critical,CA:TRUE");
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(cert_.get(), key_.get(), EVP_sha256()) == 0) throw std::runtime_error("signing failed");
    // Process id and object address keep the names apart between parallel test processes and
    // between certificates alive at once.
    pem_path_ = (std::filesystem::temp_directory_path() /
                 ("qm-stub-ca-" + std::to_string(::getpid()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem"))
                    .string();
    FILE* f = std::fopen(pem_path_.c_str(), "w");
    if (f == nullptr) throw std::runtime_error("cannot write " + pem_path_);
    // Only the certificate is written; the private key stays in memory.
    PEM_write_X509(f, cert_.get());
    std::fclose(f);
  }
  ~TestCertificate() { std::filesystem::remove(pem_path_); }
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  [[nodiscard]] const std::string& pem_path() const { return pem_path_; }
  [[nodiscard]] X509* cert() const { return cert_.get(); }
  [[nodiscard]] EVP_PKEY* key() const { return key_.get(); }

 private:
  void add_ext(int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_.get(), cert_.get(), nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // X509_add_ext stores a copy at the end of the list, so the local extension still has to be
    // freed.
    X509_add_ext(cert_.get(), ext, -1);
    X509_EXTENSION_free(ext);
  }

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
  std::unique_ptr<X509, decltype(&X509_free)> cert_{nullptr, X509_free};
  std::string pem_path_;
};

/// Serves fixed responses by path over TLS; one thread per connection.
class HttpsStubServer {
 public:
  explicit HttpsStubServer(const TestCertificate& cert) {
    ctx_.reset(SSL_CTX_new(TLS_server_method()));
    // The context takes its own references to certificate and key.
    SSL_CTX_use_certificate(ctx_.get(), cert.cert());
    SSL_CTX_use_PrivateKey(ctx_.get(), cert.key());
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so parallel tests do not collide; getsockname below
    // reads back which one it was.
    addr.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0) {
      throw std::runtime_error("stub server cannot listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since the thread uses the listener and the TLS context at once.
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~HttpsStubServer() {
    {
      // Setting the flag under the mutex keeps a stalled handler from missing the wake-up between
      // checking it and going to sleep.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    release_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // The acceptor is joined first because it is the one that adds to connections_; after that the
    // list can be walked without the lock.
    acceptor_.join();
    for (auto& t : connections_) t.join();
  }
  HttpsStubServer(const HttpsStubServer&) = delete;
  HttpsStubServer& operator=(const HttpsStubServer&) = delete;

  /// Sets the answer for `path`; unknown paths get 404.
  void route(const std::string& path, StubResponse response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
  }

  [[nodiscard]] std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }

  // Returns a copy, so a test can inspect it while handlers keep appending.
  [[nodiscard]] std::vector<StubRequest> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void accept_loop() {
    while (true) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard lock(mutex_);
      // Checked under the same lock that guards connections_, so no handler starts once the
      // destructor has set the flag.
      if (stopping_) {
        ::close(fd);
        return;
      }
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx_.get()), SSL_free);
    SSL_set_fd(ssl.get(), fd);
    // When the handshake fails, for instance because the client does not trust the certificate,
    // nothing is recorded.
    if (SSL_accept(ssl.get()) == 1) handle(ssl.get());
    ::close(fd);
  }

  void handle(SSL* ssl) {
    std::string head;
    char buf[4096];
    // Searches the whole text gathered so far, so a blank line split across two reads is still
    // found. A request body is not interpreted.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return;
      head.append(buf, static_cast<std::size_t>(n));
    }
    StubRequest request;
    const auto line_end = head.find("\r\n");
    const auto first_space = head.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving 6 characters from position 4:
    // "/a?b=1". The query is therefore part of the key that route() must match.
    request.path = head.substr(first_space + 1, head.find(' ', first_space + 1) - first_space - 1);
    for (std::size_t pos = line_end + 2; pos < head.size();) {
      const auto end = head.find("\r\n", pos);
      // An empty line, where the next break sits right at pos, ends the headers.
      if (end == pos || end == std::string::npos) break;
      const std::string line = head.substr(pos, end - pos);
      const auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A header sent twice keeps its last value.
        request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      }
      pos = end + 2;
    }
    StubResponse response{404, "not found", "text/plain", false};
    {
      std::unique_lock lock(mutex_);
      // Recorded before the lookup, so requests() also lists paths that get 404 or stall.
      requests_.push_back(request);
      if (auto it = routes_.find(request.path); it != routes_.end()) response = it->second;
      if (response.stall) {
        // Waiting releases the mutex, so other connections are still served; on shutdown the
        // handler returns without having sent a response.
        release_.wait(lock, [this] { return stopping_; });
        return;
      }
    }
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Stub\r\n";
    // A 204 answer has no body, so it gets neither a content type nor a length.
    if (response.status != 204) {
      out += "Content-Type: " + response.content_type +
             "\r\nContent-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    // Each connection carries one request; serve() closes the socket afterwards.
    out += "Connection: close\r\n\r\n";
    if (response.status != 204) out += response.body;
    SSL_write(ssl, out.data(), static_cast<int>(out.size()));
    SSL_shutdown(ssl);
  }

  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx_{nullptr, SSL_CTX_free};
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  // Guards stopping_, routes_, requests_ and connections_ while the threads run.
  std::mutex mutex_;
  std::condition_variable release_;
  bool stopping_ = false;
  std::map<std::string, StubResponse> routes_;
  std::vector<StubRequest> requests_;
  std::vector<std::thread> connections_;
};

}  // namespace qm::testing
