#pragma once

#include <QString>

namespace qm {

// The readable text of an HTML body, for a message that has no plain-text
// body: scripts, styles, the head and comments are dropped, line breaks and
// the ends of blocks become line ends, runs of white space one space, and
// character references are decoded. Never fails; tags it does not know
// simply vanish.
QString plainTextOfHtml(const QString &html);

}  // namespace qm
