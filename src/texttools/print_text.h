#pragma once

#include <QString>

class QWidget;

namespace qm {

class PrinterService;

// Prints a text as every print command does: formatted for print (line
// width 68 bytes, indent 4), in one job in the font "宋体" at 14 points.
void printFormattedText(PrinterService &printer, QWidget *parent, const QString &text);

}  // namespace qm
