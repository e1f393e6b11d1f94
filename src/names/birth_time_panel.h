#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace qm {

struct AppContext;
class Canvas;
class LunarDateBox;
class TransparentLabel;

// What the panel last computed; zero and empty until the first computation.
struct BirthTimeValues {
    QDateTime birthMoment;
    std::array<QString, 4> pillars;  // year, month, day, hour
    int yearNumber = 0;              // earthly branch of the lunar year, 子 1 .. 亥 12
    int upperSum = 0;                // year number + lunar month + lunar day
    QString hourBranch;
    int doubleHourNumber = 0;        // 子 1 .. 亥 12
    int lowerSum = 0;                // upper sum + double-hour number
    int movingLine = 0;              // lower sum reduced into 1..6
};

// The top row of the name window: a birth date and time, its four pillars,
// and the two trigrams and the moving line cast from the lunar date and the
// double-hour. The set-up runs at construction with the date set to now.
class BirthTimePanel : public QWidget {
    Q_OBJECT
public:
    BirthTimePanel(AppContext &context, QWidget *parent);

    // The panel's place in the name window: its children then stand at their
    // design positions in the window.
    static QRect placeInNameWindow();

    const BirthTimeValues &values() const { return values_; }

    // Draws trigram 1 (乾) .. 8 (坤) on a cleared canvas; any other number
    // leaves it cleared.
    static void drawTrigram(Canvas &canvas, int number);

private:
    void recompute();

    AppContext &context_;
    LunarDateBox *dateBox_;
    QLineEdit *hourEdit_;
    QLineEdit *minuteEdit_;
    QLineEdit *secondEdit_;
    QLineEdit *pillarsEdit_;
    Canvas *upperCanvas_;
    Canvas *lowerCanvas_;
    TransparentLabel *movingLineLabel_;
    BirthTimeValues values_;
};

}  // namespace qm
