#pragma once

#include <QString>
#include <QWidget>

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

}  // namespace qm::test
