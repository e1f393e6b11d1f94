/*
 * Puts the tabs back into a fresh state on a tab change: emptyViews clears the controls, then
 * resetTabViews drops the selected message, shuts the record files, refills the POP3 boxes and
 * reloads the journal layout. The order matters: the account file is opened before closeAll, so
 * that call shuts it again, and the category view is opened after it, so it is the file left open
 * and current.
 */
#include "app/tab_reset.h"

#include "mail/mail_files.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/report_list.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qm {

namespace {

// The journal grid's colour setting, blue in the 0x00BBGGRR form.
constexpr quint32 journalGridColor = 0xFF0000;

void emptyViews(const TabViews &views)
{
    views.cumulativeBalance->clear();
    views.contactPhoto->clearPicture();
    views.categoryBox->setEditText(QString());
    views.contactGridSource->reset();
    views.cardSource->reset();
    views.journalSource->reset();
    views.mailList->removeAllRows();
    views.searchResults->removeAllRows();
    views.diaryList->removeAllRows();
    views.mailText->clear();
    views.diaryText->clear();
}

void fillPop3Account(AppContext &context, const TabViews &views)
{
    RecordDatabase &database = context.database;
    const QString account = receiveAccountPath(context);
    // Unlike the other record files, a failed open is not reported; the
    // boxes stay empty rather than show another file's fields.
    const bool opened = database.open(account, context.loginKey);
    if (opened)
        database.makeCurrent(account);
    // Each box gets an empty text when the open failed, rather than keeping its previous value.
    views.pop3Password->setText(opened ? database.field(2).toString() : QString());
    views.pop3User->setText(opened ? database.field(1).toString() : QString());
}

void emptyCategoryView(AppContext &context)
{
    const QString categoryView = categoryViewPath(context);
    context.database.open(categoryView, context.loginKey);
    context.database.makeCurrent(categoryView);
    context.database.removeAll();
}

}  // namespace

void resetTabViews(AppContext &context, const TabViews &views)
{
    emptyViews(views);
    // Zero matches the mail list just emptied, so no message stays chosen.
    context.selectedMessage = 0;
    context.database.close(messageFilePath(context));
    context.database.close(attachmentFilePath(context));
    fillPop3Account(context, views);
    // This also closes the account file opened just above.
    context.database.closeAll();
    emptyCategoryView(context);
    views.journalSource->useGenericProvider(QStringLiteral("通用提供者3"));
    views.journalSource->loadGridFile(journalGridLayoutPath(context));
    // The provider is set and the layout file loaded before the colour setting is applied to the
    // grid.
    views.journalGrid->setColorSetting(journalGridColor);
}

}  // namespace qm
