// TLS32DLL: TLS over the caller's transport, with OpenSSL 3.
//
// OpenSSL rather than GnuTLS: it is the TLS library Debian builds most of its network tools
// against, its memory buffers fit a module that must not touch the socket, it checks the
// host name and the address itself (X509_VERIFY_PARAM), and it reads the system's store and
// SSL_CERT_FILE / SSL_CERT_DIR on its own, so the program carries no trust-store code.
//
// The SSL object reads and writes two memory buffers. Whenever it wants bytes from the
// server, or has bytes for it, the module moves them through the caller's transport calls;
// the module itself never waits on a socket, so the caller's bounds and stop requests hold.
//
// Each session gets a fresh context that reads the trust store as it is now: the system's,
// or the file and folder that SSL_CERT_FILE and SSL_CERT_DIR name (OpenSSL reads both
// itself). Verification is always on and cannot be relaxed by the caller.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <arpa/inet.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "tls32.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Session {
  TlsTransport transport;
  SSL_CTX *ctx = nullptr;
  SSL *ssl = nullptr;
  BIO *in = nullptr;  // bytes from the server, for the SSL object to read
  BIO *out = nullptr; // bytes the SSL object wrote, for the server
  char host[256];
  int error = TLS_OK;
  char detail[TLS_DETAIL_SIZE];
  // The first certificate the library refused while it verified the chain, and why.
  X509 *refused = nullptr;
  long refusedError = X509_V_OK;
};

// Watches the library's verification without changing its verdict: the first certificate
// it refuses is kept for the log (after a failed handshake the library no longer hands out
// the server's certificate).
int WatchVerification(int ok, X509_STORE_CTX *store) {
  SSL *ssl = (SSL *)X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx());
  Session *s = ssl ? (Session *)SSL_get_app_data(ssl) : nullptr;
  if (!ok && s && !s->refused) {
    s->refusedError = X509_STORE_CTX_get_error(store);
    s->refused = X509_STORE_CTX_get_current_cert(store);
    if (s->refused) X509_up_ref(s->refused);
  }
  return ok;
}

void Copy(char *dst, size_t size, const char *src) {
  snprintf(dst, size, "%s", src ? src : "");
}

int Fail(Session *s, int code, const char *detail) {
  s->error = code;
  Copy(s->detail, sizeof(s->detail), detail);
  return code;
}

// The library's reason for its last failure, in its own words, or `fallback`.
void LibraryReason(char *out, size_t size, const char *fallback) {
  unsigned long e = ERR_peek_last_error();
  const char *reason = e ? ERR_reason_error_string(e) : nullptr;
  Copy(out, size, reason ? reason : fallback);
  ERR_clear_error();
}

int IsAddress(const char *host) {
  unsigned char buf[4];
  return inet_pton(AF_INET, host, buf) == 1;
}

// Sends everything the SSL object has written so far. 0 when the transport failed.
int Flush(Session *s) {
  char buf[16384];
  for (;;) {
    int n = BIO_read(s->out, buf, (int)sizeof(buf));
    if (n <= 0) return 1;
    for (int done = 0; done < n;) {
      int sent = s->transport.send(s->transport.context, buf + done, n - done);
      if (sent <= 0) return 0;
      done += sent;
    }
  }
}

// One piece from the server into the SSL object's input: 1, 0 when the server has closed,
// -1 when the transport failed.
int Fill(Session *s) {
  char buf[16384];
  int n = s->transport.recv(s->transport.context, buf, (int)sizeof(buf));
  if (n < 0) return -1;
  if (n == 0) return 0;
  BIO_write(s->in, buf, n);
  return 1;
}

// The certificate's own names, "a.example, b.example" (its DNS and IP entries, or its common
// name when it has none), for the log.
void NamesOf(X509 *cert, char *out, size_t size) {
  out[0] = '\0';
  size_t used = 0;
  auto add = [&](const char *name) {
    if (used + 3 >= size) return;
    used += (size_t)snprintf(out + used, size - used, "%s%s", used ? ", " : "", name);
    if (used >= size) used = size - 1;
  };
  GENERAL_NAMES *names =
      (GENERAL_NAMES *)X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr);
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
    const GENERAL_NAME *name = sk_GENERAL_NAME_value(names, i);
    char text[256];
    if (name->type == GEN_DNS) {
      const ASN1_IA5STRING *dns = name->d.dNSName;
      snprintf(text, sizeof(text), "%.*s", ASN1_STRING_length(dns),
               (const char *)ASN1_STRING_get0_data(dns));
      add(text);
    } else if (name->type == GEN_IPADD && ASN1_STRING_length(name->d.iPAddress) == 4) {
      const unsigned char *b = ASN1_STRING_get0_data(name->d.iPAddress);
      snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
      add(text);
    }
  }
  GENERAL_NAMES_free(names);
  if (used == 0) {
    char cn[256];
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn,
                                  (int)sizeof(cn)) > 0)
      add(cn);
  }
  if (used == 0) add("no name at all");
}

// "Jan  1 00:00:00 2021 GMT", as the library prints a certificate's time.
void TimeText(const ASN1_TIME *t, char *out, size_t size) {
  out[0] = '\0';
  if (!t) return;
  BIO *b = BIO_new(BIO_s_mem());
  if (!b) return;
  if (ASN1_TIME_print(b, t)) {
    int n = BIO_read(b, out, (int)size - 1);
    out[n > 0 ? n : 0] = '\0';
  }
  BIO_free(b);
}

// Why the chain or the name did not pass, from the verification result.
int FailVerification(Session *s) {
  long result = s->refused ? s->refusedError : SSL_get_verify_result(s->ssl);
  X509 *cert = s->refused;
  char text[TLS_DETAIL_SIZE];
  char more[160];
  // The details are the parts of the log line only the module can see: a date, the names
  // the certificate is for, the authority that issued it.
  switch (result) {
  case X509_V_ERR_CERT_HAS_EXPIRED:
    TimeText(cert ? X509_get0_notAfter(cert) : nullptr, text, sizeof(text));
    return Fail(s, TLS_E_EXPIRED, text);
  case X509_V_ERR_CERT_NOT_YET_VALID:
    TimeText(cert ? X509_get0_notBefore(cert) : nullptr, text, sizeof(text));
    return Fail(s, TLS_E_NOT_YET_VALID, text);
  case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
  case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    return Fail(s, TLS_E_UNTRUSTED, "it is self-signed");
  case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
  case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
  case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    more[0] = '\0';
    if (cert)
      X509_NAME_get_text_by_NID(X509_get_issuer_name(cert), NID_commonName, more,
                                (int)sizeof(more));
    snprintf(text, sizeof(text), "issued by an unknown authority%s%s", more[0] ? ": " : "",
             more);
    return Fail(s, TLS_E_UNTRUSTED, text);
  case X509_V_ERR_HOSTNAME_MISMATCH:
  case X509_V_ERR_IP_ADDRESS_MISMATCH:
    if (cert)
      NamesOf(cert, text, sizeof(text));
    else
      Copy(text, sizeof(text), "?");
    return Fail(s, TLS_E_WRONG_NAME, text);
  default:
    return Fail(s, TLS_E_CERTIFICATE, X509_verify_cert_error_string(result));
  }
}

int SetUp(Session *s) {
  s->ctx = SSL_CTX_new(TLS_client_method());
  if (!s->ctx) return 0;
  SSL_CTX_set_min_proto_version(s->ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(s->ctx, SSL_VERIFY_PEER, WatchVerification);
  // The system's store, or the one the environment names.
  if (SSL_CTX_set_default_verify_paths(s->ctx) != 1) return 0;
  s->ssl = SSL_new(s->ctx);
  if (!s->ssl) return 0;
  SSL_set_app_data(s->ssl, s);
  s->in = BIO_new(BIO_s_mem());
  s->out = BIO_new(BIO_s_mem());
  if (!s->in || !s->out) return 0;
  SSL_set_bio(s->ssl, s->in, s->out);
  SSL_set_connect_state(s->ssl);
  X509_VERIFY_PARAM *param = SSL_get0_param(s->ssl);
  if (IsAddress(s->host)) {
    // An address is checked against the certificate's IP entries, and is never sent as SNI.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, s->host) != 1) return 0;
  } else {
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (SSL_set1_host(s->ssl, s->host) != 1) return 0;
    if (SSL_set_tlsext_host_name(s->ssl, s->host) != 1) return 0;
  }
  return 1;
}

void Free(Session *s) {
  X509_free(s->refused);
  if (s->ssl) {
    SSL_free(s->ssl); // frees both buffers with it
  } else {
    BIO_free(s->in);
    BIO_free(s->out);
  }
  SSL_CTX_free(s->ctx);
  delete s;
}

// What Progress says when the SSL call is to be made again, bytes having moved; every failure
// code is positive.
const int kAgain = -1;

// What to do after SSL call `r` did not succeed: kAgain, or the session's failure code.
// `handshake` tells a close during the handshake from one later.
int Progress(Session *s, int r, int handshake) {
  int e = SSL_get_error(s->ssl, r);
  if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
    if (!Flush(s)) return Fail(s, TLS_E_TRANSPORT, "");
    if (e == SSL_ERROR_WANT_WRITE) return kAgain;
    int got = Fill(s);
    if (got < 0) return Fail(s, TLS_E_TRANSPORT, "");
    if (got == 0)
      return handshake ? Fail(s, TLS_E_CLOSED, "") : Fail(s, TLS_E_TRUNCATED, "");
    return kAgain;
  }
  // Let an alert the library wrote on its way out reach the server.
  Flush(s);
  char reason[TLS_DETAIL_SIZE];
  if (handshake) {
    if (s->refused || SSL_get_verify_result(s->ssl) != X509_V_OK) {
      ERR_clear_error();
      return FailVerification(s);
    }
    LibraryReason(reason, sizeof(reason), "the server broke off");
    return Fail(s, TLS_E_HANDSHAKE, reason);
  }
  LibraryReason(reason, sizeof(reason), "bad data from the server");
  return Fail(s, TLS_E_PROTOCOL, reason);
}

} // namespace

MODULE_EXPORT TLSSESSION TLS_OPEN(const TlsTransport *transport, const char *host) {
  if (!transport || !transport->send || !transport->recv || !host) return nullptr;
  Session *s = new (std::nothrow) Session;
  if (!s) return nullptr;
  s->transport = *transport;
  Copy(s->host, sizeof(s->host), host);
  s->detail[0] = '\0';
  ERR_clear_error();
  if (!SetUp(s)) {
    ERR_clear_error();
    Free(s);
    return nullptr;
  }
  return s;
}

MODULE_EXPORT int TLS_HANDSHAKE(TLSSESSION session) {
  Session *s = (Session *)session;
  if (!s) return TLS_E_SETUP;
  for (;;) {
    int r = SSL_do_handshake(s->ssl);
    if (r == 1) return Flush(s) ? TLS_OK : Fail(s, TLS_E_TRANSPORT, "");
    int next = Progress(s, r, 1);
    if (next != kAgain) return next;
  }
}

MODULE_EXPORT int TLS_SEND(TLSSESSION session, const char *buf, int len) {
  Session *s = (Session *)session;
  if (!s || len < 0) return -1;
  int done = 0;
  while (done < len) {
    int r = SSL_write(s->ssl, buf + done, len - done);
    if (r > 0) {
      done += r;
      continue;
    }
    if (Progress(s, r, 0) != kAgain) return -1;
  }
  return Flush(s) ? len : (Fail(s, TLS_E_TRANSPORT, ""), -1);
}

MODULE_EXPORT int TLS_RECV(TLSSESSION session, char *buf, int len) {
  Session *s = (Session *)session;
  if (!s || len <= 0) return -1;
  for (;;) {
    int r = SSL_read(s->ssl, buf, len);
    if (r > 0) return r;
    if (SSL_get_error(s->ssl, r) == SSL_ERROR_ZERO_RETURN) return 0;
    if (Progress(s, r, 0) != kAgain) return -1;
  }
}

MODULE_EXPORT int TLS_ERROR(TLSSESSION session, char *detail, int size) {
  Session *s = (Session *)session;
  if (detail && size > 0) Copy(detail, (size_t)size, s ? s->detail : "");
  return s ? s->error : TLS_E_SETUP;
}

MODULE_EXPORT void TLS_CLOSE(TLSSESSION session) {
  if (session) Free((Session *)session);
}
