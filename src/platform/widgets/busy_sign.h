#pragma once

#include <QPointer>
#include <QString>

class QLabel;

namespace qm {

// The sign that the program is at work while a handler blocks the window's
// events (a key derivation, files re-keyed or restored): the wait cursor
// over the program's windows and a line of text saying what is done. Both
// are painted before show() returns, since nothing is painted while the
// work runs. UI thread only.
class BusySign {
public:
    // line: where the text goes; it shows nothing until show().
    explicit BusySign(QLabel *line);
    // Takes back whatever still shows.
    ~BusySign();
    BusySign(const BusySign &) = delete;
    BusySign &operator=(const BusySign &) = delete;

    // Shows the wait cursor and text in the line; a second call changes
    // the text only.
    void show(const QString &text);
    // The ordinary cursor again and the line emptied, as before a question
    // to the user.
    void hide();

private:
    QPointer<QLabel> line_;
    bool shown_ = false;
};

}  // namespace qm
