/*
 * Reads a birth date from the lunar date box and the hour, minute and second boxes, then derives
 * the four pillars, two trigram numbers and a moving line, draws them and keeps every value in
 * values_. recompute is the single place where all of this is computed. It is connected to changes
 * of the date and the hour; minute and second edits are read at the next recompute.
 */
#include "names/birth_time_panel.h"

#include "platform/calendar/lunar_calendar.h"
#include "platform/text/text_to_number.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/lunar_date_box.h"
#include "platform/widgets/theme.h"
#include "platform/widgets/transparent_label.h"
#include "shell/app_context.h"

#include <QIntValidator>
#include <QLineEdit>
#include <algorithm>

namespace qm {

namespace {

// The panel's rectangle in the name window; children are placed by their
// window positions less its corner.
constexpr QRect panelPlace(230, 6, 421, 33);

// Converts window coordinates into panel coordinates: window point (368, 10) lands at (138, 4)
// inside the panel.
QRect inPanel(int x, int y, int width, int height)
{
    return QRect(x - panelPlace.x(), y - panelPlace.y(), width, height);
}

QLineEdit *numberBox(QWidget *parent, const char *name, const QRect &place, int maximum)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    // The validator bounds what can be typed, but the text can still be empty; recompute clamps
    // whatever it reads.
    box->setValidator(new QIntValidator(0, maximum, box));
    box->setAlignment(Qt::AlignCenter);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

int doubleHourOf(const QString &branch, int previous)
{
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    // Only a single listed character counts; 子 gives 1 and 亥 gives 12. Anything else keeps the
    // previous number, so an empty hour pillar leaves the last double hour in place.
    const int index = branch.size() == 1 ? int(branches.indexOf(branch)) : -1;
    return index < 0 ? previous : index + 1;
}

// n reduced into 1..span by subtracting span while it is greater.
int reduced(int n, int span)
{
    // A result equal to span stays span instead of becoming 0: reduced(16, 8) is 8 and reduced(20,
    // 8) is 4. Values of 0 or below come back unchanged.
    while (n > span)
        n -= span;
    return n;
}

}  // namespace

BirthTimePanel::BirthTimePanel(AppContext &context, QWidget *parent)
    : QWidget(parent),
      context_(context),
      dateBox_(new LunarDateBox(this)),
      hourEdit_(numberBox(this, "公历时编辑框", inPanel(368, 10, 19, 20), 23)),
      minuteEdit_(numberBox(this, "公历分", inPanel(405, 11, 19, 20), 59)),
      secondEdit_(numberBox(this, "公历秒", inPanel(440, 10, 19, 20), 59)),
      pillarsEdit_(new QLineEdit(this)),
      upperCanvas_(new Canvas(this)),
      lowerCanvas_(new Canvas(this)),
      movingLineLabel_(new TransparentLabel(this))
{
    setObjectName(QStringLiteral("出生时间"));
    setGeometry(placeInNameWindow());

    placeCaption(QStringLiteral("出生日期:"), inPanel(230, 11, 53, 20), this)->setObjectName(QStringLiteral("标签4"));
    dateBox_->setObjectName(QStringLiteral("农历日期框1"));
    dateBox_->setGeometry(inPanel(286, 11, 83, 20));
    placeCaption(QStringLiteral("时"), inPanel(390, 11, 14, 20), this);
    placeCaption(QStringLiteral("分"), inPanel(425, 11, 14, 20), this);
    placeCaption(QStringLiteral("秒"), inPanel(461, 11, 14, 20), this);

    pillarsEdit_->setObjectName(QStringLiteral("立春编辑框3"));
    pillarsEdit_->setGeometry(inPanel(481, 10, 122, 20));
    pillarsEdit_->setReadOnly(true);
    pillarsEdit_->setToolTip(QStringLiteral("年柱 月柱 日柱 时柱"));
    // The hour, minute and second captions stand after their boxes.
    hourEdit_->setAccessibleName(QStringLiteral("出生时"));
    minuteEdit_->setAccessibleName(QStringLiteral("出生分"));
    secondEdit_->setAccessibleName(QStringLiteral("出生秒"));
    pillarsEdit_->setAccessibleName(QStringLiteral("四柱"));

    upperCanvas_->setObjectName(QStringLiteral("画板1"));
    upperCanvas_->move(inPanel(605, 6, 24, 18).topLeft());
    lowerCanvas_->setObjectName(QStringLiteral("画板2"));
    lowerCanvas_->move(inPanel(605, 21, 24, 18).topLeft());
    for (Canvas *canvas : {upperCanvas_, lowerCanvas_}) {
        canvas->setSurfaceSize(QSize(24, 18));
        canvas->setTextColor(theme::ink());
    }
    upperCanvas_->setToolTip(QStringLiteral("上卦"));
    lowerCanvas_->setToolTip(QStringLiteral("下卦"));

    movingLineLabel_->setObjectName(QStringLiteral("透明标签3"));
    movingLineLabel_->setGeometry(inPanel(634, 8, 17, 24));
    movingLineLabel_->setWordWrap(true);
    movingLineLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::seal().name()));

    connect(dateBox_, &QDateEdit::dateChanged, this, &BirthTimePanel::recompute);
    connect(hourEdit_, &QLineEdit::textChanged, this, &BirthTimePanel::recompute);

    // Set-up: today, then the first computation.
    dateBox_->setDate(context_.services.clock->now().date());
    recompute();
}

QRect BirthTimePanel::placeInNameWindow() { return panelPlace; }

void BirthTimePanel::drawTrigram(Canvas &canvas, int number)
{
    // The canvas is cleared first, so a number outside 1..8, such as 0 from an unknown year,
    // leaves it blank.
    canvas.clear();
    if (number < 1 || number > 8)
        return;
    // Bit set: that line is broken. Top, middle, bottom from 乾 (1) to 坤 (8).
    const int broken = number - 1;
    const int rows[] = {3, 7, 11};
    for (int line = 0; line < 3; ++line) {
        const int y = rows[line];
        if (broken & (1 << line)) {
            canvas.drawLine(5, y, 13, y);
            canvas.drawLine(17, y, 25, y);
        } else {
            canvas.drawLine(5, y, 25, y);
        }
    }
}

void BirthTimePanel::recompute()
{
    const QDate date = dateBox_->date();
    // Clamped because the text may be empty or outside the clock's range.
    const QTime time(std::clamp(textToInteger(hourEdit_->text()), 0, 23),
                     std::clamp(textToInteger(minuteEdit_->text()), 0, 59),
                     std::clamp(textToInteger(secondEdit_->text()), 0, 59));
    values_.birthMoment = QDateTime(date, time);

    const auto pillars = lunar::fourPillars(values_.birthMoment);
    // Without pillars all four strings are empty, and so is the hour branch taken from them.
    values_.pillars = pillars ? std::array<QString, 4>{pillars->year, pillars->month, pillars->day, pillars->hour}
                              : std::array<QString, 4>{};
    pillarsEdit_->setText(pillars ? pillars->joined() : QString());

    const auto lunarDate = lunar::lunarDate(date);
    values_.yearNumber = lunarDate ? lunar::yearNumber(lunarDate->year) : 0;
    // For example, year number 5, lunar month 3 and day 10 give an upper sum of 18, so the upper
    // trigram is reduced(18, 8) = 2.
    values_.upperSum = values_.yearNumber + dateBox_->lunarMonth() + dateBox_->lunarDay();
    values_.hourBranch = values_.pillars[3].right(1);
    values_.doubleHourNumber = doubleHourOf(values_.hourBranch, values_.doubleHourNumber);
    // Continuing the example, double hour 2 gives a lower sum of 20, so the moving line is
    // reduced(20, 6) = 2 and the lower trigram is reduced(20, 8) = 4.
    values_.lowerSum = values_.upperSum + values_.doubleHourNumber;
    values_.movingLine = reduced(values_.lowerSum, 6);
    movingLineLabel_->setText(QString::number(values_.movingLine) + QStringLiteral("动"));

    drawTrigram(*upperCanvas_, reduced(values_.upperSum, 8));
    drawTrigram(*lowerCanvas_, reduced(values_.lowerSum, 8));
}

}  // namespace qm
