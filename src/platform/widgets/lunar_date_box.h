#pragma once

#include <QDateEdit>

namespace qm {

// A date box for the days the lunar calendar covers (1900–2100). It shows
// the solar date; its tooltip and its drop-down calendar show the lunar date.
class LunarDateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit LunarDateBox(QWidget *parent = nullptr);

    // The lunar month (1..12) and day (1..30) of the date.
    int lunarMonth() const;
    int lunarDay() const;

private:
    void describeDate();
};

}  // namespace qm
