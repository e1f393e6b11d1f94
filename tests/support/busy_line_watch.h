#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLabel;

namespace qm::test {

// Watches a window's busy line (等待提示, see BusySign) and records what
// each of its paintings put on the screen: the text, and whether the wait
// cursor was on. A handler that blocks paints nothing else meanwhile, so
// these are what the user sees while it works. Lives on its own, not as
// the line's child.
class BusyLineWatch : public QObject {
public:
    explicit BusyLineWatch(QLabel *line);

    struct Painting {
        QString text;
        bool waitCursor = false;
    };
    QList<Painting> paintings;

    // A painting showed text under the wait cursor.
    bool showed(const QString &text) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace qm::test
