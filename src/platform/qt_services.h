#pragma once

#include "platform/services.h"

#include <QFont>
#include <QList>
#include <QString>

class QApplication;

namespace qm {

// The caption a message box carries when the request names none.
QString defaultMessageCaption();

// Makes the running application read as a Chinese desktop whatever the
// system's settings: the Chinese (China) locale for Qt, so that dialogs,
// calendars and date boxes show Chinese dates, and "*" as the echo of every
// password box and a ring around the control with the keyboard focus (in a
// program with widgets), and the rare-character font behind the program's
// font, so that characters of the CJK extension planes (𠮷) show rather than
// boxes. Called at start-up, after the application is created, by the program
// and by the tests' scratch program; a second call changes nothing.
void useChineseDesktop();

// The font family, installed by scripts/setup.sh (Debian package
// fonts-babelstone-han), that covers the CJK extension planes.
QString rareCharacterFontFamily();

// Loads Qt's Chinese translations so that standard buttons and dialogs read
// 确定, 是, 否. False when the translation file is not installed.
bool installChineseTranslations(QApplication &app);

class QtMessageService : public MessageService {
public:
    MessageAnswer show(QWidget *parent, const MessageRequest &request) override;
};

// The toolkit's file dialogs. The first opens in the user's documents folder
// (in the home folder when there is none), each later one in the folder of
// the last file chosen while it exists; a save dialog adds
// the first extension the filter names to a name typed without one.
class QtFileDialogService : public FileDialogService {
public:
    QString openFile(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &presetName,
                     const QString &filter) override;

private:
    QString runFileDialog(QWidget *parent, bool save, const QString &caption, const QString &presetName,
                          const QString &filter);

    QString lastFolder_;
};

class QtFontDialogService : public FontDialogService {
public:
    FontChoice chooseFont(QWidget *parent, const QFont &initial) override;
};

class QtPrintPreviewService : public PrintPreviewService {
public:
    void preview(QWidget *parent, const QString &title,
                 const std::function<void(QPrinter *)> &paint) override;
};

// Collects a text job and prints it on the default printer when the job
// ends. On a machine without printer the job opens in the print preview,
// from which it can be saved as a PDF.
class QtPrinterService : public PrinterService {
public:
    explicit QtPrinterService(PrintPreviewService &preview);
    void startJob(QWidget *parent) override;
    void setFont(const QString &family, int pointSize) override;
    void printText(const QString &text) override;
    void endJob() override;

    // The font of a job: family at pointSize; where family is not installed,
    // the installed fonts that cover Simplified Chinese follow it.
    static QFont printFont(const QString &family, int pointSize);

    // Paints the texts of a job page after page, each in the font set before it.
    struct Piece {
        QFont font;
        QString text;
    };
    static void paintJob(QPrinter *printer, const QList<Piece> &pieces);

private:
    PrintPreviewService &preview_;
    QWidget *parent_ = nullptr;
    QFont font_;
    QList<Piece> pieces_;
    bool started_ = false;
};

class QtProgramLauncher : public ProgramLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
    QString findExecutable(const QStringList &names) override;
};

// Leaves every running event loop; the program ends when main returns.
class QtProgramExit : public ProgramExit {
public:
    void quit() override;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

// The desktop services of a real run, all in one object.
struct QtServices {
    QtMessageService messages;
    QtFileDialogService files;
    QtFontDialogService fonts;
    QtPrintPreviewService preview;
    QtPrinterService printer{preview};
    QtProgramLauncher launcher;
    QtProgramExit exit;
    SystemClock clock;

    Services services() { return {&messages, &files, &fonts, &printer, &preview, &launcher, &exit, &clock}; }
};

}  // namespace qm
