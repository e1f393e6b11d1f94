/*
 * Drives the main window in tests: the constructor builds a fixture holding the given contacts and
 * opens the window only when both succeed, so window stays null otherwise. The helpers find
 * controls by object name and send them clicks, key presses or choices, and storedNames reads
 * contact names back from a record file.
 */
#include "support/contact_window.h"

#include "platform/widgets/select_menu.h"
#include "support/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>

namespace qm::test {

ContactWindow::ContactWindow(const QList<Contact> &contacts)
    : fixture(std::make_unique<ShellFixture>()), context(fixture->context)
{
    if (fixture->program.isValid() && prepareContactFiles(*fixture, contacts))
        window = MainWindow::open(context);
}

ContactWindow::~ContactWindow()
{
    // Deletes the window now, then runs pending deferred deletions so objects it scheduled with
    // deleteLater go before the fixture does.
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ContactWindow::selectTab(MainWindow::Tab tab)
{
    child<QTabWidget>("高级选择夹1")->setCurrentIndex(tab);
}

void ContactWindow::chooseCategory(const QString &category)
{
    chooseListItem(child<QComboBox>("组合框4"), category);
}

void ContactWindow::typeText(QWidget *widget, const QString &text)
{
    widget->setFocus();
    // One key a character: a character beyond the basic plane arrives whole, as its surrogate pair.
    for (const char32_t code : text.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        // Key code 0 with the text set delivers the character as text, not as a named key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
    }
}

void ContactWindow::clickButton(const char *name)
{
    QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
}

void ContactWindow::clickMenuItem(int group, int item)
{
    QTest::mouseClick(child<SelectMenu>("选择菜单")->itemButton(group, item), Qt::LeftButton);
}

void ContactWindow::whenModalOpens(const std::function<void(QWidget *)> &act)
{
    // The modal widget may not exist yet, so a timer checks every 10 ms; on the first one found it
    // stops and deletes itself, so act runs once.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

QStringList ContactWindow::storedNames(const QString &file)
{
    QStringList names;
    for (const Contact &contact : storedContacts(context.database, context.dataPath(file)))
        names.append(contact.name);
    return names;
}

}  // namespace qm::test
