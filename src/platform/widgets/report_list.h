#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace qm {

// A report list: named columns, rows of text cells, at most one selected row.
class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportList(QWidget *parent = nullptr);

    // Columns as (caption, width in pixels); replaces any previous columns.
    void setColumns(const QList<QPair<QString, int>> &columns);
    // Appends a row; returns its 0-based index.
    int addRow(const QStringList &cells);
    void removeAllRows();
    int rowCount() const;
    QString cellText(int row, int column) const;
    // The selected row, -1 when none; selecting -1 clears the selection.
    // Selecting from the program does not report rowChosen.
    int selectedRow() const;
    void selectRow(int row);

Q_SIGNALS:
    // A row was chosen by the user (click or keyboard).
    void rowChosen(int row);
    // The user asked for a row's action: a click with the left button, or
    // Enter, Return or Space on the current row. Once per click or key.
    // Without a receiver of it the list leaves those keys to its window.
    void rowActivated(int row);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Marks a change made by the program, which chooses no row.
    class ProgramChange {
    public:
        explicit ProgramChange(ReportList *list) : list_(list), was_(list->settingByProgram_)
        {
            list_->settingByProgram_ = true;
        }
        ~ProgramChange() { list_->settingByProgram_ = was_; }

    private:
        ReportList *list_;
        bool was_;
    };
    bool settingByProgram_ = false;
};

}  // namespace qm
