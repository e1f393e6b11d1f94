/*
 * Formats the text with width 68 and indent 4, then prints it inside one job, setting the font
 * after the job starts and before the text is sent.
 */
#include "texttools/print_text.h"

#include "platform/services.h"
#include "texttools/print_format.h"

namespace qm {

void printFormattedText(PrinterService &printer, QWidget *parent, const QString &text)
{
    const QString formatted = formatForPrint(text, 68, 4);
    printer.startJob(parent);
    printer.setFont(QStringLiteral("宋体"), 14);
    printer.printText(formatted);
    printer.endJob();
}

}  // namespace qm
