// The libcurl request against servers on the loopback address only: a refused port and
// a TLS server whose certificate nobody vouches for must both give no answer, and an
// answer that drips in ends at the deadline of the whole request.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/update_platform.h"
#include "runtime/log.h"

namespace {
std::string logged(const std::string& path) {
    log_close();
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A listening socket on the loopback address, on a port of the system's choice.
struct loopback_listener {
    int fd = -1;
    int port = 0;

    loopback_listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, (sockaddr*)&addr, sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, (sockaddr*)&addr, &len);
        port = ntohs(addr.sin_port);
        listen(fd, 1);
    }
    ~loopback_listener() { close(fd); }
    // The first client within 5 s, or -1.
    int accept_one() {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return -1;
        return accept(fd, nullptr, nullptr);
    }
};

// A one-connection TLS server with a freshly made self-signed certificate.
struct tls_server : loopback_listener {
    SSL_CTX* ctx = nullptr;
    std::thread worker;
    bool handshake_ok = false;

    tls_server() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char*)"127.0.0.1", -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx, cert);
        SSL_CTX_use_PrivateKey(ctx, key);
        X509_free(cert);
        EVP_PKEY_free(key);

        worker = std::thread([this] {
            int client = accept_one();
            if (client < 0) return;
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, client);
            handshake_ok = SSL_accept(ssl) == 1;
            SSL_free(ssl);
            close(client);
        });
    }
    ~tls_server() {
        worker.join();
        SSL_CTX_free(ctx);
    }
};

// A one-connection plain HTTP server whose answer of length bytes comes step bytes at a
// time, one step every interval; it notes whether the whole answer went out.
struct http_server : loopback_listener {
    std::thread worker;
    std::atomic<bool> sent_all{false};

    http_server(size_t length, size_t step, std::chrono::milliseconds interval) {
        worker = std::thread([this, length, step, interval] {
            int client = accept_one();
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
            std::string body(length, 'x');
            bool ok = send(client, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
            size_t sent = 0;
            while (ok && sent < length) {
                size_t n = std::min(step, length - sent);
                ok = send(client, body.data() + sent, n, MSG_NOSIGNAL) == ssize_t(n);
                sent += ok ? n : 0;
                if (sent < length) std::this_thread::sleep_for(interval);
            }
            sent_all = ok;
            close(client);
        });
    }
    ~http_server() { worker.join(); }
};

TEST(https_get, AnAnswerThatDripsInEndsAtTheDeadline) {
    std::string log_path = BZ_BINARY_DIR "/https_get_test.log";
    // An answer that comes at once is read whole.
    {
        log_open(log_path.c_str());
        http_server server(300000, 300000, std::chrono::milliseconds(0));
        char* body = http_get("127.0.0.1", unsigned(server.port), "/", false, HTTPS_DEADLINE_MS);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(std::strlen(body), 300000u);
        std::free(body);
        EXPECT_EQ(logged(log_path), "");
    }
    // A byte every 100 ms keeps every pause short; the answer would take 10 s.
    log_open(log_path.c_str());
    http_server server(100, 1, std::chrono::milliseconds(100));
    char* body = http_get("127.0.0.1", unsigned(server.port), "/", false, 1000);
    EXPECT_EQ(body, nullptr);
    std::free(body);
    EXPECT_EQ(logged(log_path), "update check: receive failed (error 28)\n");  // timed out
    EXPECT_FALSE(server.sent_all);
}

TEST(https_get, UnverifiedPeersGiveNoAnswer) {
    std::string log_path = BZ_BINARY_DIR "/https_get_test.log";
    log_open(log_path.c_str());
    int port;
    {
        tls_server server;
        port = server.port;
        char* body = http_get("127.0.0.1", unsigned(port), "/repos/x/y/releases/latest", true, HTTPS_DEADLINE_MS);
        EXPECT_EQ(body, nullptr);
        std::free(body);
    }
    EXPECT_EQ(logged(log_path), "update check: connect failed (error 60)\n");  // peer not verified

    // The same port, now closed: refused.
    log_open(log_path.c_str());
    EXPECT_EQ(http_get("127.0.0.1", unsigned(port), "/", true, HTTPS_DEADLINE_MS), nullptr);
    EXPECT_EQ(logged(log_path), "update check: connect failed (error 7)\n");
}
}  // namespace
