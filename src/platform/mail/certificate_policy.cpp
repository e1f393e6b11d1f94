/*
 * Configures TLS verification on each curl handle, requiring peer and host checks and optionally
 * pointing curl at a bundle file named by an environment variable. The same variable decides which
 * of three user-facing reasons explains unreadable certificates.
 */
#include "platform/mail/certificate_policy.h"

#include <QFile>

#include <cstdlib>

namespace qm {

void applyCertificatePolicy(CURL *handle)
{
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const char *bundle = std::getenv(kCertificateBundleVariable);
    // An empty value counts as unset, so curl keeps its default CA store.
    if (bundle && *bundle)
        curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);
}

QString unreadableCertificatesReason()
{
    const char *bundle = std::getenv(kCertificateBundleVariable);
    if (!bundle || !*bundle)
        return QStringLiteral("读不出系统的证书库，无法验证服务器的证书");
    const QString path = QFile::decodeName(bundle);
    // A file that exists but cannot be read gets a different message from a file that does not
    // exist.
    return QFile::exists(path)
               ? QStringLiteral("读不出证书文件 %1（由环境变量 %2 指定），无法验证服务器的证书")
                     .arg(path, QLatin1String(kCertificateBundleVariable))
               : QStringLiteral("证书文件 %1 不存在（由环境变量 %2 指定），无法验证服务器的证书")
                     .arg(path, QLatin1String(kCertificateBundleVariable));
}

}  // namespace qm
