#pragma once

#include <QString>
#include <curl/curl.h>

namespace qm {

// The name of the environment variable that may point every mail connection
// at a certificate bundle of its own (tests use it for their own authority).
inline constexpr char kCertificateBundleVariable[] = "QUILLMERE_CA_FILE";

// Sets the certificate checks of one curl handle: the server's certificate
// and host name are always verified, against the bundle the variable names
// when it is set and not empty, else against the system's CA store.
void applyCertificatePolicy(CURL *handle);

// Why the certificates could not be read (curl's CURLE_SSL_CACERT_BADFILE),
// for the user: the bundle the variable names, with its path, or the
// system's store.
QString unreadableCertificatesReason();

}  // namespace qm
