#pragma once

#include "app/main_window.h"
#include "support/contact_files.h"
#include "support/fake_services.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <memory>

namespace qm::test {

// The main window logged in over a contact file of given contacts, with
// helpers that act as the user on the address book's tabs.
class ContactWindow {
public:
    // Opens the window; check isOpen() before use.
    explicit ContactWindow(const QList<Contact> &contacts);
    ~ContactWindow();
    bool isOpen() const { return !window.isNull(); }

    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromUtf8(name));
    }
    QString labelText(const char *name) const { return child<QLabel>(name)->text(); }
    QString title() const { return labelText("透明标签2"); }

    void selectTab(MainWindow::Tab tab);
    // Picks an item of 组合框4 from its drop-down list, as a click would.
    void chooseCategory(const QString &category);
    // Types into a focused widget, one key event per character.
    static void typeText(QWidget *widget, const QString &text);
    void clickButton(const char *name);
    void clickMenuItem(int group, int item);
    // Runs `act` on the next modal dialog once it is showing (act closes it).
    static void whenModalOpens(const std::function<void(QWidget *)> &act);
    // Names of the contacts stored in the contact file or the category view.
    QStringList storedNames(const QString &file);

    std::unique_ptr<ShellFixture> fixture;
    AppContext &context;
    QPointer<MainWindow> window;
};

}  // namespace qm::test
