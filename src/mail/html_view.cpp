/*
 * Shows a message's HTML body from a page file written to the scratch folder. The window's
 * constructor writes the body and each embedded attachment of the message to files, keyed by their
 * stored file names, and hands both to HtmlBrowser::showPage. The browser's loadResource then
 * serves the page itself and cid: references from those files, and refuses every other resource.
 */
#include "mail/html_view.h"

#include "mail/attachment_file_name.h"
#include "mail/mail_files.h"
#include "mail/mail_store.h"
#include "platform/files/durable_file.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"
#include "platform/widgets/keyboard_access.h"

#include <QFile>
#include <QResizeEvent>

namespace qm {

HtmlBrowser::HtmlBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // Clicking a link does not move the view.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant HtmlBrowser::loadResource(int type, const QUrl &name)
{
    if (name.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) == 0) {
        // For "cid:image001.png@x" the path is "image001.png@x", which is looked up among the
        // parts; an unknown id gives an empty path and an empty result.
        const QString part = parts_.value(name.path());
        QFile file(part);
        return !part.isEmpty() && file.open(QIODevice::ReadOnly) ? QVariant(file.readAll()) : QVariant();
    }
    // Nothing else is loaded: no remote address, no other local file.
    QFile file(page_);
    if (type != QTextDocument::HtmlResource || name != QUrl::fromLocalFile(page_) || !file.open(QIODevice::ReadOnly))
        return QVariant();
    // The page is written in UTF-8 whatever its own markup declares.
    return QString::fromUtf8(file.readAll());
}

void HtmlBrowser::showPage(const QString &path, const QHash<QString, QString> &parts)
{
    page_ = path;
    parts_ = parts;
    setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
}

QString HtmlViewWindow::pagePath(const AppContext &context)
{
    return context.folders.scratch + QStringLiteral("/临时浏览.html");
}

HtmlViewWindow::HtmlViewWindow(AppContext &context, int record, QWidget *parent)
    : QWidget(parent, Qt::Window), browser_(new HtmlBrowser(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("超文本浏览窗口"));
    browser_->setObjectName(QStringLiteral("超文本浏览框"));
    browser_->setAccessibleName(QStringLiteral("邮件内容"));
    makeKeyboardAccessible(this);

    RecordDatabase &database = context.database;
    openMailFile(context, messageFilePath(context));
    database.goTo(record);
    const QString id = database.field(UniqueIdField).toString();
    const QString page = pagePath(context);
    // Written as UTF-8, the encoding loadResource reads it back in.
    writeWholeFile(page, database.field(HtmlBodyField).toString().toUtf8());

    openMailFile(context, attachmentFilePath(context));
    QHash<QString, QString> parts;
    for (database.goFirst(); !database.afterLast(); database.skip(1)) {
        if (database.field(OwnerIdField).toString() != id || !database.field(EmbeddedField).toBool())
            continue;
        const QString name = database.field(FileNameField).toString();
        // The part's file name is appended to the page path itself, so "image001.png" lands as
        // "临时浏览.htmlimage001.png" in the scratch folder.
        const QString path = page + safeAttachmentFileName(name);
        writeWholeFile(path, database.field(DataField).toByteArray());
        // Keyed by the stored name, unchanged, since cid: references are looked up by that name.
        parts.insert(name, path);
    }
    browser_->showPage(page, parts);
    resize(657, 444);
    centreOver(this, parent);
    closeOnEscape(this);
}

void HtmlViewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Leaves 6 pixels at the right and 33 at the bottom uncovered.
    browser_->setGeometry(0, 0, width() - 6, height() - 33);
}

}  // namespace qm
