#pragma once

#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QPrinter;

namespace qm {

// Everything a handler asks of the desktop goes through these services, so
// that tests can script the answers and record what the user would have seen.

enum class MessageIcon { None, Stop, Warning, Information, Question };
enum class MessageButtons { Ok, YesNo };  // YesNo has No as its default

// The button pressed, numbered as the program has always counted them.
enum class MessageAnswer { Ok = 0, Cancel = 1, Abort = 2, Retry = 3, Ignore = 4, Yes = 5, No = 6 };

struct MessageRequest {
    QString text;
    QString caption;  // empty: the program's default caption
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;

    // A notice: OK only, no icon, the default caption.
    static MessageRequest notice(const QString &text)
    {
        MessageRequest request;
        request.text = text;
        return request;
    }

    // An error: OK only, the stop icon, the caption "错误".
    static MessageRequest error(const QString &text)
    {
        return {text, QStringLiteral("错误"), MessageIcon::Stop, MessageButtons::Ok};
    }

    // A question before something is destroyed: caption "询问", question
    // icon, Yes and No with No as the default.
    static MessageRequest question(const QString &text)
    {
        return {text, QStringLiteral("询问"), MessageIcon::Question, MessageButtons::YesNo};
    }
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows a modal message box and returns the button pressed.
    virtual MessageAnswer show(QWidget *parent, const MessageRequest &request) = 0;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Returns the chosen file name, or an empty text when cancelled.
    virtual QString openFile(QWidget *parent, const QString &caption, const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const QString &presetName,
                             const QString &filter) = 0;
};

struct FontChoice {
    bool confirmed = false;
    QFont font;  // the dialog's current font, also when cancelled
};

class FontDialogService {
public:
    virtual ~FontDialogService() = default;
    virtual FontChoice chooseFont(QWidget *parent, const QFont &initial) = 0;
};

// A text print job: start, set the font, print text, end.
class PrinterService {
public:
    virtual ~PrinterService() = default;
    virtual void startJob(QWidget *parent) = 0;
    virtual void setFont(const QString &family, int pointSize) = 0;
    virtual void printText(const QString &text) = 0;
    virtual void endJob() = 0;
};

// A print preview dialog over pages that paint() draws onto the printer.
class PrintPreviewService {
public:
    virtual ~PrintPreviewService() = default;
    virtual void preview(QWidget *parent, const QString &title,
                         const std::function<void(QPrinter *)> &paint) = 0;
};

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts a program without waiting; false when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // The first of the names found on the PATH, or an empty text.
    virtual QString findExecutable(const QStringList &names) = 0;
};

class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    // Ends the program once the current handler returns.
    virtual void quit() = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The services of one run; the objects are owned elsewhere (by the program's
// main function, or by a test fixture).
struct Services {
    MessageService *messages = nullptr;
    FileDialogService *files = nullptr;
    FontDialogService *fonts = nullptr;
    PrinterService *printer = nullptr;
    PrintPreviewService *preview = nullptr;
    ProgramLauncher *launcher = nullptr;
    ProgramExit *exit = nullptr;
    Clock *clock = nullptr;
};

}  // namespace qm
