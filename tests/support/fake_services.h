#pragma once

#include "platform/services.h"
#include "shell/app_context.h"
#include "support/scratch_program.h"

#include <QList>
#include <QPageLayout>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <memory>

namespace qm::test {

// Records every message box and answers from a script; with the script
// used up it answers OK for OK boxes and No for Yes/No boxes. A box stays
// "open" while whileShown runs, as a real one would while the user reads it.
class ScriptedMessages : public MessageService {
public:
    MessageAnswer show(QWidget *parent, const MessageRequest &request) override;
    void script(MessageAnswer answer) { answers.enqueue(answer); }
    QStringList texts() const;

    QList<MessageRequest> requests;
    QList<int> openBeneath;  // per request, the boxes open when it was shown
    std::function<void(const MessageRequest &)> whileShown;
    int openBoxes = 0;
    QQueue<MessageAnswer> answers;
};

// Answers file dialogs from scripted names (empty: cancelled) and records
// each request as "open|caption|filter" or "save|caption|preset|filter".
class RecordingFileDialogs : public FileDialogService {
public:
    QString openFile(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &presetName,
                     const QString &filter) override;

    QQueue<QString> answers;
    QStringList requests;
};

// Answers with `answer` (its font) and records the initial fonts offered.
class RecordingFontDialog : public FontDialogService {
public:
    FontChoice chooseFont(QWidget *parent, const QFont &initial) override;

    FontChoice answer;
    QList<QFont> offered;
};

// Records a print job as lines: "start", "font <family> <size>",
// "text <text>", "end".
class RecordingPrinter : public PrinterService {
public:
    void startJob(QWidget *parent) override;
    void setFont(const QString &family, int pointSize) override;
    void printText(const QString &text) override;
    void endJob() override;

    QStringList events;
};

// Records the titles of the previews opened; with a pdfPath set, also paints
// each preview into that PDF so a test can check that pages were drawn, and
// records the page orientation the painting left the printer in.
class RecordingPreview : public PrintPreviewService {
public:
    void preview(QWidget *parent, const QString &title,
                 const std::function<void(QPrinter *)> &paint) override;

    QStringList titles;
    QString pdfPath;
    QList<QPageLayout::Orientation> orientations;
};

// Records the programs started (program and arguments joined by spaces);
// startDetached answers `startResult`, findExecutable the first name listed
// in `existing`.
class RecordingLauncher : public ProgramLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
    QString findExecutable(const QStringList &names) override;

    QStringList started;
    QStringList existing;
    bool startResult = true;
};

class RecordingExit : public ProgramExit {
public:
    void quit() override { ++quitCount; }
    int quitCount = 0;
};

class SettableClock : public Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7));
};

// A program run over a scratch copy of the program folder with every
// desktop service faked. Windows take `context`; tests read the fakes.
// Windows a test opens over the context must not outlive the fixture: its
// destruction deletes every top-level window still there, so a test holds
// its windows by QPointer (or on the stack), never by owning pointer.
// `context` is declared last: it goes first, before the services it names.
struct ShellFixture {
    ShellFixture();
    ~ShellFixture();
    ShellFixture(const ShellFixture &) = delete;
    ShellFixture &operator=(const ShellFixture &) = delete;
    // Makes sure the contact file, the category view and the receive
    // account file exist, keyed with the empty password, and fills them
    // afresh: `contacts` empty records, none, and one record of two empty
    // texts. The database is left with no file open.
    bool prepareUserFiles(int contacts);

    ScratchProgram program;
    ScriptedMessages messages;
    RecordingFileDialogs files;
    RecordingFontDialog fonts;
    RecordingPrinter printer;
    RecordingPreview preview;
    RecordingLauncher launcher;
    RecordingExit exit;
    SettableClock clock;
    AppContext context;
};

}  // namespace qm::test
