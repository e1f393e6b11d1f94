#include "platform/qt_services.h"

#include "platform/text/date_format.h"
#include "platform/widgets/keyboard_access.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTranslator>

namespace qm {

QString defaultMessageCaption()
{
    return QStringLiteral("Quillmere");
}

namespace {

// The application's style with "*" as the echo character of password boxes,
// which the styles otherwise choose themselves.
class PasswordStarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

QString rareCharacterFontFamily()
{
    return QStringLiteral("BabelStone Han");
}

void useChineseDesktop()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
    // Every character the font in use lacks is looked up there next.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && !QGuiApplication::font().families().contains(rareCharacterFontFamily())) {
        QFont font = QGuiApplication::font();
        font.setFamilies({QFontInfo(font).family(), rareCharacterFontFamily()});
        QGuiApplication::setFont(font);
    }
    // Programs without widgets have no style to set.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())
        && !dynamic_cast<PasswordStarStyle *>(QApplication::style()))
        QApplication::setStyle(new PasswordStarStyle);
    showFocusRing();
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

// A message box sizes itself to its text alone, and a window manager then
// shrinks its caption to "…". The box gets room for the caption beside the
// title bar's buttons, and never less than a comfortable reading width.
void widenForCaption(QMessageBox &box)
{
    constexpr int minimumWidth = 280;
    constexpr int titleBarButtons = 150;
    const int captionWidth = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) + titleBarButtons;
    auto *layout = qobject_cast<QGridLayout *>(box.layout());
    if (!layout)
        return;
    layout->addItem(new QSpacerItem(std::max(minimumWidth, captionWidth), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    layout->rowCount(), 0, 1, layout->columnCount());
}

// A box waits for the user's answer: it shows the ordinary pointer, also
// when it comes while the wait cursor shows (BusySign).
class OrdinaryCursor {
public:
    OrdinaryCursor() : busy_(QGuiApplication::overrideCursor() != nullptr)
    {
        if (busy_)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~OrdinaryCursor()
    {
        if (busy_)
            QGuiApplication::restoreOverrideCursor();
    }
    OrdinaryCursor(const OrdinaryCursor &) = delete;
    OrdinaryCursor &operator=(const OrdinaryCursor &) = delete;

private:
    bool busy_;
};

}  // namespace

MessageAnswer QtMessageService::show(QWidget *parent, const MessageRequest &request)
{
    const QString caption = request.caption.isEmpty() ? defaultMessageCaption() : request.caption;
    QMessageBox box(boxIcon(request.icon), caption, request.text, QMessageBox::NoButton, parent);
    widenForCaption(box);
    const OrdinaryCursor cursor;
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

namespace {

// The file list of a file dialog with its dates in the program's form; the
// list itself writes them in the system's locale.
class ChineseDatedFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        constexpr int modifiedColumn = 3;
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files && index.column() == modifiedColumn && role == Qt::DisplayRole) {
            const QDateTime modified = files->lastModified(mapToSource(index));
            return QLocale().toString(modified, chineseDateFormat() + QStringLiteral(" HH:mm"));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The first extension the filter names ("文本文件 (*.txt)" gives "txt");
// empty when it names none ("所有文件 (*)").
QString filterExtension(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;,()*]+)"));
    return pattern.match(filter).captured(1);
}

// Where a file dialog starts: the last folder used, else the documents
// folder, else the home folder, whichever exists first.
QString startFolder(const QString &lastFolder)
{
    for (const QString &folder :
         {lastFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

}  // namespace

QString QtFileDialogService::runFileDialog(QWidget *parent, bool save, const QString &caption,
                                           const QString &presetName, const QString &filter)
{
    QFileDialog dialog(parent, caption, QDir(startFolder(lastFolder_)).filePath(presetName), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets the filter's.
    if (save)
        dialog.setDefaultSuffix(filterExtension(filter));
    dialog.setProxyModel(new ChineseDatedFiles(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString chosen = dialog.selectedFiles().value(0);
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString QtFileDialogService::openFile(QWidget *parent, const QString &caption, const QString &filter)
{
    return runFileDialog(parent, false, caption, QString(), filter);
}

QString QtFileDialogService::saveFile(QWidget *parent, const QString &caption, const QString &presetName,
                                      const QString &filter)
{
    return runFileDialog(parent, true, caption, presetName, filter);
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
    // Simplified Chinese stand behind it, and the rare-character font last.
    QStringList families{family};
    if (!QFontDatabase::hasFamily(family))
        families += QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    if (!families.contains(rareCharacterFontFamily()))
        families.append(rareCharacterFontFamily());
    font.setFamilies(families);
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
