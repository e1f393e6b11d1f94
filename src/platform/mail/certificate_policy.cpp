#include "platform/mail/certificate_policy.h"

#include <cstdlib>

namespace qm {

void applyCertificatePolicy(CURL *handle)
{
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const char *bundle = std::getenv(kCertificateBundleVariable);
    if (bundle && *bundle)
        curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);
}

}  // namespace qm
