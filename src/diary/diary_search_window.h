#pragma once

#include "diary/diary_search.h"
#include "platform/widgets/skinned_window.h"

namespace qm {

struct AppContext;
class GraphicButton;
class ReportList;

// The results of a diary search: date, title and marked snippet of each
// entry found, in the order found. A click, Enter or Space on a result
// closes the window and emits entryChosen() with its record number, once;
// moving through the results with the arrow keys chooses nothing. Modal;
// closes with its close button or Escape and destroys itself when closed.
class DiarySearchWindow : public SkinnedWindow {
    Q_OBJECT
public:
    DiarySearchWindow(const QString &query, const QList<DiaryHit> &hits, QWidget *parent = nullptr);

Q_SIGNALS:
    void entryChosen(int entry);

private:
    void choose(int row);

    QList<DiaryHit> hits_;
    ReportList *resultList_;
    GraphicButton *closeButton_;
};

}  // namespace qm
