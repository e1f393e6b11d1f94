#pragma once

#include "shell/app_context.h"

namespace qm {

// Record files and layouts of the data folder that the shell itself opens.
inline QString contactFilePath(const AppContext &context) { return context.dataPath(QStringLiteral("friend")); }
inline QString categoryViewPath(const AppContext &context) { return context.dataPath(QStringLiteral("friend0")); }
inline QString receiveAccountPath(const AppContext &context) { return context.dataPath(QStringLiteral("my")); }
inline QString sendAccountPath(const AppContext &context) { return context.dataPath(QStringLiteral("my1")); }
inline QString mailSettingsPath(const AppContext &context) { return context.dataPath(QStringLiteral("my2")); }
inline QString journalGridLayoutPath(const AppContext &context) { return context.shippedPath(QStringLiteral("data/ysz.grd")); }

}  // namespace qm
