/*
 * Implements the recording desktop services and the fixture that wires them into an AppContext.
 * Each service appends what it was asked to a public list and answers from a queue or a preset
 * field, so a test sets answers before acting and reads the lists afterwards. ShellFixture points
 * the context's folders at its scratch program copy and its services at its own members.
 * prepareUserFiles seeds the user record files, and the destructor removes any top-level windows
 * left over.
 */
#include "support/fake_services.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QWidget>

namespace qm::test {

MessageAnswer ScriptedMessages::show(QWidget *, const MessageRequest &request)
{
    requests.append(request);
    // The count is taken before this box raises it, so a box shown from inside another box's
    // whileShown records 1.
    openBeneath.append(openBoxes);
    if (whileShown) {
        ++openBoxes;
        whileShown(request);
        --openBoxes;
    }
    // Scripted answers are used first, in order; e.g. with one Yes scripted, the first box answers
    // Yes and a second Yes/No box falls back to No.
    if (!answers.isEmpty())
        return answers.dequeue();
    return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

QStringList ScriptedMessages::texts() const
{
    QStringList all;
    for (const MessageRequest &request : requests)
        all.append(request.text);
    return all;
}

QString RecordingFileDialogs::openFile(QWidget *, const QString &caption, const QString &filter)
{
    requests.append(QStringList{QStringLiteral("open"), caption, filter}.join(QLatin1Char('|')));
    // An empty queue answers with an empty name, the cancelled case.
    return answers.isEmpty() ? QString() : answers.dequeue();
}

QString RecordingFileDialogs::saveFile(QWidget *, const QString &caption, const QString &presetName,
                                       const QString &filter)
{
    requests.append(QStringList{QStringLiteral("save"), caption, presetName, filter}.join(QLatin1Char('|')));
    return answers.isEmpty() ? QString() : answers.dequeue();
}

FontChoice RecordingFontDialog::chooseFont(QWidget *, const QFont &initial)
{
    offered.append(initial);
    return answer;
}

void RecordingPrinter::startJob(QWidget *)
{
    events.append(QStringLiteral("start"));
}

void RecordingPrinter::setFont(const QString &family, int pointSize)
{
    events.append(QStringLiteral("font %1 %2").arg(family).arg(pointSize));
}

void RecordingPrinter::printText(const QString &text)
{
    events.append(QStringLiteral("text ") + text);
}

void RecordingPrinter::endJob()
{
    events.append(QStringLiteral("end"));
}

void RecordingPreview::preview(QWidget *, const QString &title, const std::function<void(QPrinter *)> &paint)
{
    titles.append(title);
    // Without pdfPath nothing is painted, so orientations can be shorter than titles.
    if (pdfPath.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    paint(&printer);
    // Read after paint, so it is the orientation the paint callback left, not the printer's
    // default.
    orientations.append(printer.pageLayout().orientation());
}

bool RecordingLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    started.append((QStringList{program} + arguments).join(QLatin1Char(' ')));
    return startResult;
}

QString RecordingLauncher::findExecutable(const QStringList &names)
{
    for (const QString &name : names) {
        // The order of `names` decides the result; e.g. names {b, a} with existing {a, b} gives b.
        if (existing.contains(name))
            return name;
    }
    return {};
}

namespace {

bool ensureRecordFile(const QString &path, const QList<FieldSpec> &fields)
{
    // An existing file is kept as it is; only a missing one is created, with the empty key.
    return QFile::exists(path + QStringLiteral(".edb")) || RecordDatabase::create(path, QString(), fields);
}

}  // namespace

bool ShellFixture::prepareUserFiles(int contacts)
{
    RecordDatabase &database = context.database;
    const QList<FieldSpec> texts = {{QStringLiteral("姓名"), FieldType::Text}, {QStringLiteral("类别"), FieldType::Text}};
    const QList<FieldSpec> account = {{QStringLiteral("用户名"), FieldType::Text}, {QStringLiteral("密码"), FieldType::Text}};
    const QString friends = context.dataPath(QStringLiteral("friend"));
    const QString categoryView = context.dataPath(QStringLiteral("friend0"));
    const QString receiveAccount = context.dataPath(QStringLiteral("my"));
    if (!QDir().mkpath(program.dir() + QStringLiteral("/data")) || !ensureRecordFile(friends, texts)
        || !ensureRecordFile(categoryView, texts) || !ensureRecordFile(receiveAccount, account))
        return false;
    // Whatever the shipped files hold, start from known contents.
    bool filled = true;
    for (const QString &path : {friends, categoryView, receiveAccount}) {
        if (!database.open(path, QString()))
            return false;
        database.makeCurrent(path);
        database.removeAll();
        // E.g. prepareUserFiles(3) leaves 3 records in the contact file, 0 in the category view
        // and 1 in the receive account file.
        const int records = path == friends ? contacts : path == receiveAccount ? 1 : 0;
        for (int i = 0; i < records; ++i)
            filled = database.addRecord({}) && filled;
    }
    database.closeAll();
    return filled;
}

ShellFixture::ShellFixture()
{
    context.folders = ProgramFolders::allIn(program.dir());
    context.services = {&messages, &files, &fonts, &printer, &preview, &launcher, &exit, &clock};
}

ShellFixture::~ShellFixture()
{
    // A test that failed half-way may leave windows open; none may reach the
    // services and the context after this.
    QList<QPointer<QWidget>> windows;
    // Pointers are collected into QPointers first because deleting one window can delete others in
    // the list; those then read as null, and deleting null does nothing.
    for (QWidget *window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();  // deleting a window deletes the windows it owns

    // Runs pending deleteLater requests now, so objects queued for deletion go before the services
    // and context they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace qm::test
