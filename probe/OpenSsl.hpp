#pragma once

#include <openssl/bio.h>
#include <openssl/ssl.h>

namespace tarnwick::LocalServerProbe {

// The OpenSSL calls of the probe, from libssl opened on the first probe: a command that never
// probes a server starts without loading it.
struct OpenSsl {
    decltype(&::TLS_client_method) clientMethod;
    decltype(&::SSL_CTX_new) contextNew;
    decltype(&::SSL_CTX_free) contextFree;
    decltype(&::SSL_CTX_set_verify) contextSetVerify;
    decltype(&::SSL_CTX_set_security_level) contextSetSecurityLevel;
    decltype(&::SSL_CTX_ctrl) contextControl;
    decltype(&::SSL_new) sslNew;
    decltype(&::SSL_free) sslFree;
    decltype(&::SSL_ctrl) sslControl;
    decltype(&::SSL_set_bio) setBio;
    decltype(&::SSL_set_connect_state) setConnectState;
    decltype(&::SSL_do_handshake) doHandshake;
    decltype(&::SSL_get_error) getError;
    decltype(&::SSL_get_rbio) readBio;
    decltype(&::SSL_get_wbio) writeBio;
    decltype(&::BIO_s_mem) memoryMethod;
    decltype(&::BIO_new) bioNew;
    decltype(&::BIO_free) bioFree;
    decltype(&::BIO_ctrl) bioControl;
    decltype(&::BIO_read) bioRead;
    decltype(&::BIO_write) bioWrite;
};

// Nothing when libssl cannot be loaded or lacks one of the calls: then no server speaks TLS.
const OpenSsl* openSsl();

} // namespace tarnwick::LocalServerProbe
