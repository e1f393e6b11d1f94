#pragma once

#include <QList>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace qm {

// A side menu of groups: each group has a header button and a column of
// items; the items of one group (the open group) are shown at a time.
// Groups and items count from 0. Tab reaches every header and the items of
// the open group, without a click taking the focus.
class SelectMenu : public QWidget {
    Q_OBJECT
public:
    explicit SelectMenu(QWidget *parent = nullptr);

    int addGroup(const QString &text);
    int addItem(int group, const QString &text);

    int groupCount() const;
    int itemCount(int group) const;
    QString groupText(int group) const;
    QString itemText(int group, int item) const;
    QToolButton *groupButton(int group) const;
    QToolButton *itemButton(int group, int item) const;

    // Opens a group (showing its items) without reporting a click.
    void openGroup(int group);
    int openGroupIndex() const { return open_; }

Q_SIGNALS:
    void groupClicked(int group);
    void itemClicked(int group, int item);

private:
    struct Group {
        QToolButton *header = nullptr;
        QWidget *page = nullptr;
        QVBoxLayout *pageLayout = nullptr;
        QList<QToolButton *> items;
    };
    QVBoxLayout *layout_;
    QList<Group> groups_;
    int open_ = -1;
};

}  // namespace qm
