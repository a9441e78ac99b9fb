/*
 * Opens libssl at run time and fills one table of function pointers, which openSsl() hands out.
 * The table is built on the first call and kept until the process ends. A failed attempt is kept
 * as well, so callers test for null and a later call does not try again.
 */
#include "probe/OpenSsl.hpp"

#include <dlfcn.h>
#include <openssl/opensslv.h>
#include <string>

namespace tarnwick::LocalServerProbe {

namespace {

// The cast is unchecked: the type comes from the field passed in, so a name paired with the wrong
// field still compiles and is then called with the wrong signature.
template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const OpenSsl* load() {
    // The library of the headers built against; never unloaded.
    const std::string name = "libssl.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static OpenSsl calls{};
    // The chain stops at the first missing symbol and leaves the fields after it null, which is
    // why an incomplete table is withheld below.
    const bool complete =
        resolve(library, "TLS_client_method", calls.clientMethod) &&
        resolve(library, "SSL_CTX_new", calls.contextNew) &&
        resolve(library, "SSL_CTX_free", calls.contextFree) &&
        resolve(library, "SSL_CTX_set_verify", calls.contextSetVerify) &&
        resolve(library, "SSL_CTX_set_security_level", calls.contextSetSecurityLevel) &&
        resolve(library, "SSL_CTX_ctrl", calls.contextControl) &&
        resolve(library, "SSL_new", calls.sslNew) && resolve(library, "SSL_free", calls.sslFree) &&
        resolve(library, "SSL_ctrl", calls.sslControl) &&
        resolve(library, "SSL_set_bio", calls.setBio) &&
        resolve(library, "SSL_set_connect_state", calls.setConnectState) &&
        resolve(library, "SSL_do_handshake", calls.doHandshake) &&
        resolve(library, "SSL_get_error", calls.getError) &&
        resolve(library, "SSL_get_rbio", calls.readBio) &&
        resolve(library, "SSL_get_wbio", calls.writeBio) &&
        // libcrypto's, found through libssl's dependencies.
        resolve(library, "BIO_s_mem", calls.memoryMethod) &&
        resolve(library, "BIO_new", calls.bioNew) && resolve(library, "BIO_free", calls.bioFree) &&
        resolve(library, "BIO_ctrl", calls.bioControl) &&
        resolve(library, "BIO_read", calls.bioRead) &&
        resolve(library, "BIO_write", calls.bioWrite);
    return complete ? &calls : nullptr;
}

} // namespace

const OpenSsl* openSsl() {
    // Initialisation of a local static runs once even when several threads arrive together; the
    // others wait for load() to return.
    static const OpenSsl* const calls = load();
    return calls;
}

} // namespace tarnwick::LocalServerProbe
