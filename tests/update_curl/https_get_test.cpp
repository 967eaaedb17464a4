// The libcurl request against servers on the loopback address only: a refused port and
// a TLS server whose certificate nobody vouches for must both give no answer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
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

// A one-connection TLS server with a freshly made self-signed certificate.
struct tls_server {
    int fd = -1;
    int port = 0;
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

        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, (sockaddr*)&addr, sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, (sockaddr*)&addr, &len);
        port = ntohs(addr.sin_port);
        listen(fd, 1);
        worker = std::thread([this] {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) != 1) return;
            int client = accept(fd, nullptr, nullptr);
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
        close(fd);
        SSL_CTX_free(ctx);
    }
};

TEST(https_get, UnverifiedPeersGiveNoAnswer) {
    std::string log_path = BZ_BINARY_DIR "/https_get_test.log";
    log_open(log_path.c_str());
    int port;
    {
        tls_server server;
        port = server.port;
        std::string host = "127.0.0.1:" + std::to_string(server.port);
        char* body = https_get(host.c_str(), "/repos/x/y/releases/latest");
        EXPECT_EQ(body, nullptr);
        std::free(body);
    }
    EXPECT_EQ(logged(log_path), "update check: connect failed (error 60)\n");  // peer not verified

    // The same port, now closed: refused.
    log_open(log_path.c_str());
    std::string host = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(https_get(host.c_str(), "/"), nullptr);
    EXPECT_EQ(logged(log_path), "update check: connect failed (error 7)\n");
}
}  // namespace
