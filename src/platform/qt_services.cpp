#include "platform/qt_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTranslator>

namespace qm {

QString defaultMessageCaption()
{
    return QStringLiteral("Quillmere");
}

bool installChineseTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Stop: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer QtMessageService::show(QWidget *parent, const MessageRequest &request)
{
    const QString caption = request.caption.isEmpty() ? defaultMessageCaption() : request.caption;
    QMessageBox box(boxIcon(request.icon), caption, request.text, QMessageBox::NoButton, parent);
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

QString QtFileDialogService::openFile(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString QtFileDialogService::saveFile(QWidget *parent, const QString &caption, const QString &presetName,
                                      const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, presetName, filter);
}

FontChoice QtFontDialogService::chooseFont(QWidget *parent, const QFont &initial)
{
    QFontDialog dialog(initial, parent);
    FontChoice choice;
    choice.confirmed = dialog.exec() == QDialog::Accepted;
    choice.font = dialog.currentFont();
    return choice;
}

void QtPrintPreviewService::preview(QWidget *parent, const QString &title,
                                    const std::function<void(QPrinter *)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter *target) { paint(target); });
    dialog.exec();
}

QtPrinterService::QtPrinterService(PrintPreviewService &preview) : preview_(preview) {}

void QtPrinterService::startJob(QWidget *parent)
{
    parent_ = parent;
    pieces_.clear();
    font_ = QFont();
    started_ = true;
}

QFont QtPrinterService::printFont(const QString &family, int pointSize)
{
    QFont font(family, pointSize);
    // A missing family must not print Chinese as boxes: the fonts that cover
    // Simplified Chinese stand behind it.
    if (!QFontDatabase::hasFamily(family))
        font.setFamilies(QStringList{family} + QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    return font;
}

void QtPrinterService::setFont(const QString &family, int pointSize)
{
    font_ = printFont(family, pointSize);
}

void QtPrinterService::printText(const QString &text)
{
    if (started_)
        pieces_.append({font_, text});
}

void QtPrinterService::endJob()
{
    if (!started_)
        return;
    started_ = false;
    const QList<Piece> pieces = pieces_;
    pieces_.clear();
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        preview_.preview(parent_, QStringLiteral("打印预览"),
                         [&pieces](QPrinter *printer) { paintJob(printer, pieces); });
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    paintJob(&printer, pieces);
}

void QtPrinterService::paintJob(QPrinter *printer, const QList<Piece> &pieces)
{
    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const QRect page = painter.viewport();
    int y = 0;
    for (const Piece &piece : pieces) {
        painter.setFont(QFont(piece.font, printer));
        const QStringList lines = QString(piece.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QString shown = line.isEmpty() ? QStringLiteral(" ") : line;
            const QRect needed = painter.boundingRect(QRect(0, 0, page.width(), page.height()),
                                                      Qt::TextWordWrap, shown);
            if (y > 0 && y + needed.height() > page.height()) {
                printer->newPage();
                y = 0;
            }
            painter.drawText(QRect(0, y, page.width(), needed.height()), Qt::TextWordWrap, shown);
            y += needed.height();
        }
    }
}

bool QtProgramLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

QString QtProgramLauncher::findExecutable(const QStringList &names)
{
    for (const QString &name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void QtProgramExit::quit()
{
    // exit() rather than quit(): quit() would first ask every window to close,
    // running the main window's close handler a second time.
    QCoreApplication::exit(0);
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

}  // namespace qm
