/*
 * Builds a fixed-size notes dialog whose single read-only text box, always showing its vertical
 * scroll bar, covers the whole window. The dialog is made keyboard accessible before any content
 * is set.
 */
#include "contacts/note_viewer.h"

#include "shell/app_context.h"
#include "platform/widgets/keyboard_access.h"

#include <QPlainTextEdit>

namespace qm {

NoteViewer::NoteViewer(AppContext &context, const QString &shownNotes, QWidget *parent) : QDialog(parent), notes_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("备注查看窗口"));
    setWindowTitle(QStringLiteral("备注查看"));
    setFixedSize(571, 425);
    notes_->setObjectName(QStringLiteral("备注编辑框"));
    notes_->setGeometry(rect());  // the box fills the window
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notes_->setAccessibleName(QStringLiteral("备注"));
    notes_->setReadOnly(true);
    makeKeyboardAccessible(this);

    context.database.goTo(context.currentContactNumber);
    // The text shown is the caller's copy, not a field read from the record just gone to.
    notes_->setPlainText(shownNotes);
}

}  // namespace qm
