// pagesrv's answer to a CONNECT: it opens the tunnel itself and speaks TLS inside it, with a
// certificate it was given, so that https sources reach its pages with no network at all.
#pragma once
#include <string>

namespace pagesrv {

// Reads the certificate (with any chain after it) and its key; false, with the reason in
// `error`, when they cannot be used. Until it succeeds a CONNECT is refused.
bool LoadTunnelCertificate(const std::string &certFile, const std::string &keyFile,
                           std::string *error);

// Whether `request` (its header as received) asks for a tunnel; `host` is then the host it
// names, lower-cased, without its port.
bool IsConnect(const std::string &request, std::string *host);

// Answers the CONNECT read from `fd`: a "200 Connection established", the TLS handshake,
// then the decrypted requests go to `serve`, which gets a socket of its own as if the client
// had connected to it in the clear, and the replies it writes go back encrypted. Without a
// certificate the CONNECT gets "501 Not Implemented". Closes `fd`.
void ServeTunnel(int fd, const std::string &host, void (*serve)(int fd, const std::string &host));

} // namespace pagesrv
