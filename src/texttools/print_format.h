#pragma once

#include <QString>

namespace qm {

// Prepares a text for printing, in GBK bytes:
// 1. replaces "..." by "…", then "->" by "→", "<-" by "←" and "--" by "—";
// 2. turns printable ASCII and the space into their full-width forms
//    (CR, LF, tab and characters that are already two bytes stay);
// 3. indents the text and every paragraph after a line break by `indent`
//    ASCII spaces;
// 4. breaks the text into lines of at most `lineWidth` bytes before their
//    CR LF, never inside a character; a line break of the input ends its
//    line and is never doubled; wrapped lines are not indented. A width
//    below one character still puts one character on each line.
// Line breaks may be LF or CR LF; the result breaks lines with CR LF.
// Bytes are counted by gbkWidth(): a character GBK lacks (an emoji, a
// zero-width space) stays in the text and counts two bytes.
QString formatForPrint(const QString &text, int lineWidth = 68, int indent = 4);

}  // namespace qm
