#pragma once

#include <QHash>
#include <QTextBrowser>
#include <QWidget>

namespace qm {

struct AppContext;

// The HTML view: shows a page file and pictures from files beside it. It
// loads nothing from the network, runs no script and follows no link;
// "cid:" references resolve to the embedded parts written beside the page.
class HtmlBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlBrowser(QWidget *parent = nullptr);
    // Shows the page file; parts maps a content id to the file of its part.
    void showPage(const QString &path, const QHash<QString, QString> &parts);
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString page_;
    QHash<QString, QString> parts_;
};

// "超文本浏览窗口": writes the HTML body of the chosen message to the
// temporary page "临时浏览.html" in the scratch folder and its embedded
// parts beside it, and shows the page. Not modal; deletes itself on close.
class HtmlViewWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the message of record `record` of the message file.
    HtmlViewWindow(AppContext &context, int record, QWidget *parent = nullptr);
    static QString pagePath(const AppContext &context);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    HtmlBrowser *browser_;
};

}  // namespace qm
