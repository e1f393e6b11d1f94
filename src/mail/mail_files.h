#pragma once

#include "shell/app_context.h"

namespace qm {

// The mail store: its two record files are opened without password, under
// these names, by every mail operation (and closed by them in the tab reset).
inline QString messageFilePath(const AppContext &context) { return context.dataPath(QStringLiteral("邮件信息")); }
inline QString attachmentFilePath(const AppContext &context) { return context.dataPath(QStringLiteral("附件信息")); }

// Opens one of the two files (again) without password and makes it current.
inline void openMailFile(AppContext &context, const QString &path)
{
    context.database.open(path, QString());
    context.database.makeCurrent(path);
}

}  // namespace qm
