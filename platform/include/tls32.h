// TLS32DLL: TLS for https sources, a module loaded like the two socket modules, from the
// program's module folder, and only when an https source is refreshed (so a program that
// never fetches https never maps a TLS library).
//
// The module never touches a socket itself. Its caller hands it two transport calls, which
// the refresh makes over the stack's own SEND and RECV; the module runs TLS between them and
// the page through memory buffers. So every wait stays bounded as for http, a close of the
// main window wakes it the same way, and the reply is framed by the same reader.
//
// Verification cannot be turned off: the chain must lead to the system's trust store (or to
// the one that SSL_CERT_FILE and SSL_CERT_DIR name), and the certificate must be for the
// host (an IP address against its IP entries). TLS 1.2 or later, with SNI for host names.
#pragma once

extern "C" {

// The caller's transport. Each returns a byte count, 0 when the peer has closed (recv only),
// or a negative value when the call failed; the caller keeps the reason itself.
struct TlsTransport {
  void *context;
  int (*send)(void *context, const char *buf, int len);
  int (*recv)(void *context, char *buf, int len);
};

// What TLS_HANDSHAKE returns, and TLS_ERROR after a failed TLS_SEND or TLS_RECV.
#define TLS_OK 0
#define TLS_E_TRANSPORT 1     // a transport call failed; its caller knows why
#define TLS_E_CLOSED 2        // the server closed the connection during the handshake
#define TLS_E_HANDSHAKE 3     // the handshake failed (the detail has the library's reason)
#define TLS_E_EXPIRED 4       // the server's certificate has expired (detail: its end date)
#define TLS_E_NOT_YET_VALID 5 // the server's certificate is not valid yet (detail: its start)
#define TLS_E_UNTRUSTED 6     // the chain leads to no trusted authority (detail: why)
#define TLS_E_WRONG_NAME 7    // the certificate is for other names (detail: its names)
#define TLS_E_CERTIFICATE 8   // any other fault of the certificate (detail: which)
#define TLS_E_TRUNCATED 9     // the server closed without ending TLS
#define TLS_E_PROTOCOL 10     // a TLS failure after the handshake (detail: the reason)
#define TLS_E_SETUP 11        // no TLS context, no memory, or no trust store could be read

// Longest detail text TLS_ERROR writes, terminator included.
#define TLS_DETAIL_SIZE 256

typedef void *TLSSESSION;

// A session for `host` (a name or a dotted IPv4 address) over `transport`, whose calls and
// context the session keeps (the context must stay valid until TLS_CLOSE). Null when the
// library could not set one up.
typedef TLSSESSION (*PFN_TLS_OPEN)(const TlsTransport *transport, const char *host);
// Runs the whole handshake and verifies the server: TLS_OK or a failure code.
typedef int (*PFN_TLS_HANDSHAKE)(TLSSESSION session);
// Sends all `len` bytes: `len`, or -1 (TLS_ERROR says why).
typedef int (*PFN_TLS_SEND)(TLSSESSION session, const char *buf, int len);
// Up to `len` bytes of the page: their count, 0 at the server's orderly end of TLS, or -1
// (TLS_ERROR says why).
typedef int (*PFN_TLS_RECV)(TLSSESSION session, char *buf, int len);
// The last failure's code, and its detail in words into `detail` (`size` bytes, "" when
// there is none).
typedef int (*PFN_TLS_ERROR)(TLSSESSION session, char *detail, int size);
// Ends the session without a word to the server (the caller closes the socket next) and
// frees it; null is allowed.
typedef void (*PFN_TLS_CLOSE)(TLSSESSION session);
}
