#pragma once

#include <QString>
#include <QWidget>

class QComboBox;

namespace qm {
class ReportList;
}

namespace qm::test {

// The control of window named by its design name; a missing control ends the
// test run at once, naming it.
template <typename T>
T *control(const QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromUtf8(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Picks the item of a combo box with the given text from its drop-down list,
// as a click would (the box reports it activated).
void chooseListItem(QComboBox *box, const QString &text);

// Clicks a row (0-based) of a report list, as the user chooses it.
void clickRow(ReportList *list, int row);

}  // namespace qm::test
