/*
 * A vertical side menu built as a single column. Each added group contributes a header button and
 * a hidden page of item buttons, both inserted above a closing stretch. Clicking a header opens
 * that group, hiding every other page, and then emits groupClicked. Clicking an item emits
 * itemClicked with the group and item indices captured when it was added. The first group added
 * opens by itself. Lookups by an out-of-range index give a null button or empty text.
 */
#include "platform/widgets/select_menu.h"

#include "platform/widgets/theme.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Theme colours are filled into one style sheet. Headers match it by the object name "menuGroup"
// and items by "menuItem".
QString menuStyle()
{
    return QStringLiteral(
               "QToolButton#menuGroup { border: 1px solid %1; border-radius: 4px; color: %2;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 %4);"
               " padding: 3px; font-weight: bold; }"
               "QToolButton#menuGroup:hover { background: %3; }"
               "QToolButton#menuGroup:checked { color: %2; }"
               "QToolButton#menuItem { border: none; border-radius: 4px; color: %5; padding: 4px 2px;"
               " background: transparent; }"
               "QToolButton#menuItem:hover { background: %6; color: %5; }"
               "QToolButton#menuItem:pressed { background: %3; }")
        .arg(theme::accent().darker(130).name(), theme::paper().name(), theme::accent().lighter(115).name(),
             theme::accent().name(), theme::ink().name(), theme::accentSoft().name());
}

}  // namespace

SelectMenu::SelectMenu(QWidget *parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(2);
    // The stretch keeps the groups packed at the top. addGroup inserts each new widget at count()
    // - 1, just above the stretch.
    layout_->addStretch(1);
    setStyleSheet(menuStyle());
}

int SelectMenu::addGroup(const QString &text)
{
    // The new group's index is its position in groups_, and the header's click lambda captures it.
    const int index = groups_.size();
    Group group;
    group.header = new QToolButton(this);
    group.header->setObjectName(QStringLiteral("menuGroup"));
    group.header->setText(text);
    group.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // TabFocus lets Tab reach the header while a mouse click does not take the focus.
    group.header->setFocusPolicy(Qt::TabFocus);
    group.page = new QWidget(this);
    group.pageLayout = new QVBoxLayout(group.page);
    group.pageLayout->setContentsMargins(0, 2, 0, 4);
    group.pageLayout->setSpacing(1);
    // Pages start hidden; openGroup shows exactly one of them.
    group.page->setVisible(false);
    // Before the closing stretch: headers and pages alternate.
    layout_->insertWidget(layout_->count() - 1, group.header);
    layout_->insertWidget(layout_->count() - 1, group.page);
    // The group is opened before the signal is emitted, so slots already see the new group through
    // openGroupIndex.
    connect(group.header, &QToolButton::clicked, this, [this, index] {
        openGroup(index);
        Q_EMIT groupClicked(index);
    });
    groups_.append(group);
    // open_ is -1 only before any group has opened, so this opens just the first group added.
    if (open_ < 0)
        openGroup(index);
    return index;
}

int SelectMenu::addItem(int group, const QString &text)
{
    // group must be an existing index; it is not checked here.
    Group &target = groups_[group];
    const int index = target.items.size();
    auto *item = new QToolButton(target.page);
    item->setObjectName(QStringLiteral("menuItem"));
    item->setText(text);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    item->setFocusPolicy(Qt::TabFocus);
    item->setCursor(Qt::PointingHandCursor);
    target.pageLayout->addWidget(item);
    target.items.append(item);
    // Both indices are captured by value, so the signal reports the item's position at the time it
    // was added.
    connect(item, &QToolButton::clicked, this, [this, group, index] { Q_EMIT itemClicked(group, index); });
    return index;
}

int SelectMenu::groupCount() const
{
    return groups_.size();
}

int SelectMenu::itemCount(int group) const
{
    // QList::value returns a default Group for an out-of-range index, so the count is 0.
    return groups_.value(group).items.size();
}

QString SelectMenu::groupText(int group) const
{
    const QToolButton *header = groupButton(group);
    return header ? header->text() : QString();
}

QString SelectMenu::itemText(int group, int item) const
{
    const QToolButton *button = itemButton(group, item);
    return button ? button->text() : QString();
}

QToolButton *SelectMenu::groupButton(int group) const
{
    return groups_.value(group).header;
}

QToolButton *SelectMenu::itemButton(int group, int item) const
{
    // Each value() call falls back to a default, so an invalid group or item gives nullptr.
    return groups_.value(group).items.value(item);
}

void SelectMenu::openGroup(int group)
{
    // An out-of-range index is ignored and leaves open_ and the visible page unchanged.
    if (group < 0 || group >= groups_.size())
        return;
    for (int i = 0; i < groups_.size(); ++i)
        groups_[i].page->setVisible(i == group);
    open_ = group;
}

}  // namespace qm
